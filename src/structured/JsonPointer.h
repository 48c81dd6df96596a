// JSON Pointers as structured rules use them: "" for the whole document,
// otherwise "/" before each reference token, "~1" standing for '/' and "~0"
// for '~' in a token; in an array a token is an index (digits, no leading
// zero) or "-", the place after the last item, where a created item goes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "structured/JsonDocument.h"

namespace morvane {

// The reference tokens of `pointer`, unescaped. Raises StructuredFailure
// (InvalidPath, with the offset in the pointer) when it does not begin with
// '/' (and is not empty) or holds a '~' not followed by 0 or 1.
std::vector<std::wstring> ParseJsonPointer(const std::wstring& pointer);

// The value `tokens` lead to from the root of `document`, following the
// first `count` tokens; kNoJsonValue when one of them finds nothing (a
// missing key, an index past the end, "-", a token into a string or
// number). Of members with the same key the last counts, as readers that
// keep one take the last.
std::size_t FindJsonValue(const JsonDocument& document, const std::vector<std::wstring>& tokens,
                          std::size_t count);

}  // namespace morvane
