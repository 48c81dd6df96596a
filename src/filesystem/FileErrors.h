// What the last error of a failed file call says about the file.
#pragma once

#include "filesystem/Win32Api.h"

namespace morvane {

// The file, or a folder on its path, is not there. No other error may be
// taken to mean that.
bool IsNotFound(DWORD error);

// Another process has the file open in a way that excludes the call; trying
// again later may succeed.
bool IsInUse(DWORD error);

}  // namespace morvane
