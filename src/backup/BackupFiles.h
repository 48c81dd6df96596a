// What the making and the ending of backups share: the created-file marker,
// and the file operations that a read-only attribute would otherwise refuse.
#pragma once

#include <string>

#include "filesystem/Win32Api.h"

namespace morvane {

// The created-file marker of the record and of FileEntry::BackupPath: the
// file did not exist before the update.
extern const wchar_t* const kCreatedFileMarker;

// Neither empty (no backup) nor the created-file marker.
bool IsBackupPath(const std::wstring& backupPath);

// Clears the file's read-only attribute, keeping its other attributes. True
// when the file is not read-only (or not there) afterwards.
bool ClearReadOnly(const std::wstring& path);

// Deletes a file, clearing its read-only attribute first: a backup of a
// read-only file is read-only too, and DeleteFileW refuses such a file. The
// last error is DeleteFileW's when it fails.
bool DeleteBackupFile(const std::wstring& path);

}  // namespace morvane
