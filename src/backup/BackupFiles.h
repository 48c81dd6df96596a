// The file operations on backups that a read-only attribute would otherwise
// refuse, shared by the making and the ending of backups.
#pragma once

#include <string>

#include "filesystem/Win32Api.h"

namespace morvane {

// Clears the file's read-only attribute, keeping its other attributes. True
// when the file is not read-only (or not there) afterwards.
bool ClearReadOnly(const std::wstring& path);

// Deletes a file, clearing its read-only attribute first: a backup of a
// read-only file is read-only too, and DeleteFileW refuses such a file. The
// last error is DeleteFileW's when it fails.
bool DeleteBackupFile(const std::wstring& path);

}  // namespace morvane
