// Backups that make the text update undoable, and their end by rollback or
// commit. Before the update pass writes over a file it copies the file to a
// backup next to it and records the pair in the product's backup record; a
// file it is about to create is recorded with the created-file marker "*".
// Rollback and commit work from the record alone, never from the model.
// Nothing here raises (apart from the containers) or reports.
#pragma once

#include <string>

#include "FileEntry.h"

namespace morvane {

class TxtManager;

// Copies the file at entry.Path to a new backup in its directory, named
// stem.extension.back, or stem_1.extension.back, stem_2... when the name is
// taken, and records it (with "|1" when entry.KeepBackup) under the product.
// On success entry.BackupPath is the backup's path. False for a path that is
// not fully qualified (nothing is copied), when no backup could be made (any
// copy failure other than a taken name, or no free name) or when the record
// entry could not be written; the backup just made is
// then deleted again and entry.BackupPath is left unchanged: the file must not
// be written.
bool CreateBackup(FileEntry& entry, const std::wstring& productCode);

// Records entry.Path as a file the update creates ("*"); on success
// entry.BackupPath is "*". False when the record entry could not be written:
// the file must then not be created.
bool RecordCreatedFile(FileEntry& entry, const std::wstring& productCode);

// Undoes the update of one file: deletes a created file ("*"), or copies the
// backup over the file (clearing the file's read-only attribute first) and
// then deletes the backup. Nothing for an entry without backup. A failed copy
// keeps the backup.
void RestoreFile(const FileEntry& entry);

// Restores every file of the product's record, in the record's enumeration
// order, then removes the record, whatever the restores achieved.
void Rollback(const std::wstring& productCode);
// The same for the manager's ProductCode, the only part of it used.
void Rollback(const TxtManager& manager);

// Deletes the backup files of the product's record that are not kept. Files
// the update created stay. The record is left to the caller, which removes it
// with RemoveBackupRecord right afterwards.
void DeleteBackups(const std::wstring& productCode);
// The same for the manager's ProductCode, the only part of it used.
void DeleteBackups(const TxtManager& manager);

// Deletes a backup file, clearing its read-only attribute first: a backup of a
// read-only file is read-only too, and DeleteFileW refuses such a file.
bool DeleteBackupFile(const std::wstring& path);

}  // namespace morvane
