// The names the system gives a path or an open file: the full form of a path
// and the final path of a handle, both without the long-path prefix.
#pragma once

#include <string>

#include "filesystem/Win32Api.h"

namespace morvane {

// The full form of `path` (".", "..", slashes and repeated backslashes
// resolved against the current folder, as GetFullPathNameW resolves them),
// without the long-path prefix and without trailing backslashes but a drive
// root's ("C:\"). False when the system cannot make it; `full` is then
// unchanged.
bool FullPathOf(const std::wstring& path, std::wstring& full);

// The system's name of the object `handle` is open on, in the same form
// (normalized, with its drive letter). False when the system gives none.
bool FinalPathOf(HANDLE handle, std::wstring& finalPath);

}  // namespace morvane
