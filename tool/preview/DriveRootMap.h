// Where the preview finds a machine's files: every absolute path is taken
// below a folder by its drive root, so that "C:\Program Files (x86)\App\a.ini"
// lies at "DIR\Program Files (x86)\App\a.ini". The folder can hold a copy of
// an installed machine's folders, or the package's own files.
#pragma once

#include <optional>
#include <string>

namespace morvane::tool {

// What follows the drive root of an absolute path: "C:\a\b" gives "a\b",
// "\\server\share\a" gives "a", "C:\" gives "". The long-path prefix "\\?\"
// (and "\\?\UNC\") is looked through. No value for a path without a drive
// root (relative, or a bare "C:" or "\\server").
std::optional<std::wstring> BelowDriveRoot(const std::wstring& path);

// `path` taken below `folder` by its drive root: the folder, one backslash
// and BelowDriveRoot(path); the folder alone for a drive root. No value when
// the path has no drive root.
std::optional<std::wstring> MapBelow(const std::wstring& folder, const std::wstring& path);

}  // namespace morvane::tool
