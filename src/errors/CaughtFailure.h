// The one way the update pass handles what it catches. Each level of the pass
// (the whole run, a file set, one file) catches everything raised inside it
// and hands it here from within its catch block.
#pragma once

#include "installer/MsiApi.h"

namespace morvane {

// Reports the exception being handled, by its kind: an Exception as it is; a
// CAtlException or a _com_error turned into a message-form Exception (with
// `line`, the handler's line) from its COM error text; a standard-library
// exception or anything else not at all. Must be called inside a catch
// block. Never raises: a failure while reporting is dropped, since the caller
// fails anyway.
void ReportCaughtFailure(MSIHANDLE install, int line) noexcept;

}  // namespace morvane
