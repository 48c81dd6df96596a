// The one way the update pass handles what it catches. Each level of the pass
// (the whole run, a file set, one file) catches everything raised inside it
// and hands it here from within its catch block.
#pragma once

#include <optional>
#include <string>

#include "errors/Exception.h"

namespace morvane {

// The exception being handled as the Exception to report, by its kind: an
// Exception as it is; a CAtlException or a _com_error turned into a
// message-form Exception from its COM error
// text; nothing for a standard-library exception or anything else. Must be
// called inside a catch block. Never raises: nothing when the conversion
// itself fails.
std::optional<Exception> CaughtException() noexcept;

// The failure to report for the exception being handled while `work` (such
// as "The update of file set B") went on: CaughtException's, or, for what has
// none (a standard-library failure such as running out of memory), the
// message "`work` stopped: " and CaughtDescription. Must be called inside a
// catch block. May raise when no memory is left for the text.
Exception CaughtFailure(const std::wstring& work);

// A description of the exception being handled for a report: the text a
// standard-library exception gives of itself (decoded as Latin-1, which
// needs no conversion that could fail), or "an unknown failure". Must be
// called inside a catch block. May raise when no memory is left for the text.
std::wstring CaughtDescription();

}  // namespace morvane
