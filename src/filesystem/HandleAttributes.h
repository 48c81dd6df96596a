// Setting a file's attributes through a handle open on it, never by name:
// a name could lead elsewhere by now.
#pragma once

#include "filesystem/Win32Api.h"

namespace morvane {

// Gives the file `attributes` (none: FILE_ATTRIBUTE_NORMAL), keeping its
// times. Needs write or attribute access.
bool SetAttributesOf(HANDLE file, DWORD attributes);

}  // namespace morvane
