// The per-product record of backups in the current user's registry: under
// HKEY_CURRENT_USER\Software\Velmora\Ostrakit\Morvane Config\<product code>,
// one REG_SZ value per recorded file, named by the file's path, holding the
// backup file's path (followed by "|1" when the backup survives commit) or "*"
// for a file the update created. Nothing here raises or reports; every key is
// closed before the operation returns.
#pragma once

#include <string>
#include <vector>

#include "FileEntry.h"

namespace morvane {

// "Software\Velmora\Ostrakit\Morvane Config\", the parent of every product key.
extern const wchar_t* const kBackupStoreBasePath;

// Creates the product key (and the keys above it) if needed and sets the
// value `name` to `data`, replacing a value of that name. Answers whether the
// value was written; the record of a file that cannot be written must not be
// relied on.
bool WriteRecord(const std::wstring& name, const std::wstring& data,
                 const std::wstring& productCode);

// Fills `entry` from the product's value `name`: Path = name, BackupPath =
// the data up to the first "|", KeepBackup = whether the data holds a "|". A
// value that is missing, empty or not a string gives an empty BackupPath, which
// rollback and commit pass over. Without a product key the entry is unchanged.
void ReadRecord(FileEntry& entry, const std::wstring& name, const std::wstring& productCode);

// Replaces the content of `entries` with one entry per value of the product's
// key, in the registry's enumeration order; empty without a key.
void ReadAllRecords(const std::wstring& productCode, std::vector<FileEntry>& entries);

// Deletes the product's key with all its values, then each parent key that
// is left without content: "Morvane Config" when no other product has a
// record, "Ostrakit" and "Velmora" when they hold no subkey and no value.
// "Software" is never deleted. A product without a key changes nothing.
void RemoveBackupRecord(const std::wstring& productCode);

}  // namespace morvane
