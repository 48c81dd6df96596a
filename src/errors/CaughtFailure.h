// The one way the update pass handles what it catches. Each level of the pass
// (the whole run, a file set, one file) catches everything raised inside it
// and hands it here from within its catch block.
#pragma once

#include <optional>

#include "errors/Exception.h"

namespace morvane {

// The exception being handled as the Exception to report, by its kind: an
// Exception as it is; a CAtlException or a _com_error turned into a
// message-form Exception (with `line`, the handler's line) from its COM error
// text; nothing for a standard-library exception or anything else. Must be
// called inside a catch block. Never raises: nothing when the conversion
// itself fails.
std::optional<Exception> CaughtException(int line) noexcept;

}  // namespace morvane
