// The backup record's format, spelled here once: where a product's record
// lies in the registry, what the data of an entry holds, how it decodes into
// the entry type (FileEntry), and how the backups it names are called. The
// store, the backups, rollback, commit and the author's preview all go
// through these.
//
// Under HKEY_CURRENT_USER\Software\Velmora\Ostrakit\Morvane Config\<product
// code> each REG_SZ value is one entry: its name is the recorded file's path,
// its data the backup file's path (followed by the keep marker "|1" when the
// backup survives commit, and then by "|+" when the backup is a kept one that
// an earlier installation left, FileEntry::BorrowsBackup, which no rollback
// deletes) or the created-file marker "*" (followed, once the
// update made the file, by "|#" and the made file's identity,
// FileEntry::CreatedAs), then, for a backup, "|=" and the SHA-256 of the
// bytes it holds (FileEntry::BackupHolds), then "|>" and where the file led
// when the entry was written (FileEntry::LeadsTo), when the system told.
// Entries of earlier versions end before those parts. Earlier versions read
// any part they do not know as the keep marker: they keep a borrowed backup
// at commit, but delete it once its rollback gave the file back.
#pragma once

#include <string>
#include <vector>

#include "filesystem/LinkCheck.h"
#include "backup/FileEntry.h"

namespace morvane {

// "Software\Velmora\Ostrakit\Morvane Config\", the parent of every product key.
extern const wchar_t* const kBackupStoreBasePath;

// The key of `productCode`'s record, below HKEY_CURRENT_USER.
std::wstring ProductKeyPath(const std::wstring& productCode);

// One key that goes once the record of a product is empty: `child` under
// `parent` (both below HKEY_CURRENT_USER), with its values when
// `evenWithValues`, else only when it holds no value.
struct RecordKeyToRemove {
    std::wstring parent;
    std::wstring child;
    bool evenWithValues = false;
};

// The keys that go once `productCode`'s record is empty, deepest first: the
// product's key, "Morvane Config", then "Ostrakit" and "Velmora" when they
// hold no value of anyone else. "Software" is never among them.
std::vector<RecordKeyToRemove> RecordKeysToRemove(const std::wstring& productCode);

// The created-file marker of the record and of FileEntry::BackupPath: the
// file did not exist before the update.
extern const wchar_t* const kCreatedFileMarker;

// The keep marker that follows a backup's path in the record: the backup
// survives commit.
extern const wchar_t* const kKeepMarker;

// The marker that follows the keep marker when the entry borrows its backup
// (FileEntry::BorrowsBackup).
extern const wchar_t* const kBorrowedMarker;

// Neither empty (no backup) nor the created-file marker.
bool IsBackupPath(const std::wstring& backupPath);

// The data of the entry of a file whose BackupPath is `backupPath`: the
// path, with the keep marker when `keep` and it names a backup (a
// created-file marker never carries it), `createdAs` behind its marker when
// it is not empty and the entry is a created-file marker, `holds` behind its
// marker when it is not empty and the entry names a backup, then `leadsTo`
// behind its marker when it is not empty.
std::wstring RecordDataOf(const std::wstring& backupPath, bool keep,
                          const std::wstring& leadsTo = std::wstring(),
                          const std::wstring& createdAs = std::wstring(),
                          const std::wstring& holds = std::wstring());

// The data of the entry `entry` is: RecordDataOf above, with the borrowed
// marker (and the keep marker with it) when entry.BorrowsBackup and it names
// a backup.
std::wstring RecordDataOf(const FileEntry& entry);

// The entry named `name` holding `data`: Path is the name, BackupPath the
// data up to the first "|" (empty for empty data), LeadsTo what follows
// "|>", CreatedAs what follows "|#", BackupHolds what follows "|=",
// BorrowsBackup (and KeepBackup) set by "|+" after a backup's path,
// KeepBackup set when the data holds any other "|" part (the keep marker).
// No encoding.
FileEntry RecordEntryOf(const std::wstring& name, const std::wstring& data);

// A file's identity as a created-file entry keeps it (FileEntry::CreatedAs):
// the volume's serial number in 8 hexadecimal digits, "-", and the file's
// index in 16.
std::wstring CreatedAsText(const FileIdentity& identity);

// The identity that CreatedAsText wrote as `text`; false for any other text
// (an entry that holds one was not written by an update).
bool IdentityOfCreatedAs(const std::wstring& text, FileIdentity& identity);

// How many names a file's backups take at most (BackupNameOf, from 0). Far
// more than any directory holds backups of one file; it only keeps a broken
// directory from holding the update for ever.
constexpr int kBackupNameCandidates = 10000;

// The `number`-th name a backup of the file at `path` (normalized) may take,
// from 0: in the file's directory (with the long-path prefix when the
// directory needs it), the file's stem, "_" and the number when it is not 0,
// ".", the extension (empty without one), then ".back". So a.txt gives
// a.txt.back, a_1.txt.back, ...; README gives README..back.
std::wstring BackupNameOf(const std::wstring& path, int number);

enum class BackupNameMatch {
    // BackupNameOf makes that name for the file, with some number.
    Made,
    // It never makes it: the entry holding it was not written by an update
    // of its file.
    Foreign,
    // A call failed: it cannot be told.
    Unknown,
};

// Whether `backupPath` is a name that BackupNameOf could have given a backup
// of the file at `path`: in the same folder, named from the file's stem and
// extension. Both compare in their long forms (LongPathName: a file reached
// through 8.3 aliases still matches), without the long-path prefix and
// without regard to letter case. Anyone who can write the record could
// otherwise have rollback copy any file over another, and commit delete any.
BackupNameMatch MatchBackupName(const std::wstring& path, const std::wstring& backupPath);
// The same for a file whose long form `longName` the caller learnt already.
BackupNameMatch MatchBackupNameOfLong(const std::wstring& longName, const std::wstring& backupPath);

// Where the backup at `backupPath`, beside a file that leads to
// `fileLeadsTo`, must lead: the folder that file leads into, under the
// backup's own name. Empty (not compared) when `fileLeadsTo` is empty: the
// system gave the file no final path, or an entry of an earlier version kept
// none.
std::wstring BackupLeadsTo(const std::wstring& fileLeadsTo, const std::wstring& backupPath);

}  // namespace morvane
