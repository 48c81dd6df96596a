// The number in a text field of the package's tables, read the way every
// numeric column of the update model is read.
#pragma once

#include <cstdint>
#include <string>

namespace morvane {

// The decimal value of `text`: leading white space (space, tab, line feed,
// vertical tab, form feed, carriage return) is skipped, an optional sign is
// taken, then decimal digits up to the first other character. No digits (an
// empty text included) give 0; a value beyond the signed 32-bit range gives
// the nearest limit of that range. Never raises.
std::int32_t FieldNumber(const std::wstring& text);

}  // namespace morvane
