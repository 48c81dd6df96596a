// Backups that make the text update undoable, and their end by rollback or
// commit. Before the update pass writes over a file it copies the file to a
// backup next to it and records the pair in the product's backup record; a
// file it is about to create is recorded with the created-file marker "*".
// One file has at most one entry, the first one made for it: it holds the
// state before the installation, which is what rollback gives back. Rollback
// and commit work from the record alone, never from the model, and end only
// what they could: an entry they could not deal with stays, with its backup,
// for the product's next rollback or commit. They hand what they could not
// do to their Reporter; making a backup reports nothing and raises the
// file's failure instead, for the update step that owns the file. Each
// takes the product's record it works on (backup/BackupStore.h), opened by
// the caller for as long as its work lasts, and the steps on one file take
// `name`, the file's long name (LongPathName of entry.Path) under which the
// record knows it, learnt once by the caller. The forms that take a product
// code learn the name themselves and open the record for each operation.
#pragma once

#include <string>
#include <vector>

#include "backup/BackupStore.h"
#include "backup/OriginalFile.h"
#include "errors/Reporter.h"
#include "filesystem/LinkCheck.h"
#include "backup/FileEntry.h"

namespace morvane {

// How a restore waits for a file that another process has open: this many
// tries in all, with a pause between two of them. Tests shorten the pause.
struct InUseRetry {
    int Tries = 5;
    unsigned PauseMilliseconds = 500;
};

// Makes sure the product's record can give entry.Path back before the file
// is written. An entry the record already holds for the file (under `name`,
// letter case aside) stands when it is a created-file marker or names a
// backup that exists; a KeepBackup set marks it kept. Otherwise a KeepBackup
// set whose file's newest kept backup (one an earlier installation left,
// KeptBackups.h) holds the original's very bytes borrows that backup
// (entry.BorrowsBackup, recorded with its SHA-256): no backup is made.
// Otherwise the original's bytes (those its read kept, or read again through
// its handle) go to a new backup beside it, named as BackupRecord.h says,
// created exclusively and leading to the folder the original's handle leads
// to, with the original's last write time and attributes; its entry keeps
// where the original leads and the SHA-256 of the backup's bytes. On success
// entry.BackupPath is the backup's path, or "*" for a standing created-file
// entry. When the file must not be written, raises its failure (entry.Path):
// BehindLink for a backup that would lie elsewhere than beside the file (it
// is deleted again through its handle), else CannotWrite; no backup of this
// call is left then, and entry.BackupPath is unchanged.
void CreateBackup(FileEntry& entry, const std::wstring& name, ProductRecord& record,
                  const OriginalFile& original);
void CreateBackup(FileEntry& entry, const std::wstring& productCode, const OriginalFile& original);
// The same for a file the caller does not hold: it is opened and checked
// against `leadsTo` here (HeldFile.h), and its bytes are read from it. It
// never borrows a kept backup.
// Without `leadsTo`, the whole path is checked for links first
// (CheckForLinks from its root): a path through a link fails as BehindLink,
// one whose state cannot be told as CannotWrite.
void CreateBackup(FileEntry& entry, const std::wstring& productCode,
                  const std::wstring& leadsTo = std::wstring());

// The backups the product's record names now, as it holds them (created-file
// markers and entries without a backup left out); empty without a record. An
// entry that cannot be read is left out. `record` keeps a copy of itself as
// read, for the look-ups of the pass that asks (ReadAllKeepingCopy).
std::vector<std::wstring> RecordedBackupPaths(ProductRecord& record);

// Records entry.Path as a file the update creates ("*", with entry.LeadsTo,
// where its check found it must lead), unless an entry for the file stands
// (as in CreateBackup); on success entry.BackupPath (and entry.LeadsTo) are
// what the record holds for it. Raises CannotWrite (entry.Path) when the
// record could not be read or written: the file must then not be created.
void RecordCreatedFile(FileEntry& entry, const std::wstring& name, ProductRecord& record);
void RecordCreatedFile(FileEntry& entry, const std::wstring& productCode);

// Once the update made the file of a created-file entry ("*"): the entry
// keeps the made file's identity (entry.CreatedAs is set to it), so that
// rollback deletes that file and no other. False when the record could not
// be written: rollback would then leave the file, so the made file is
// deleted again here (that very file, through a checked handle), and the
// entry stays as RecordCreatedFile wrote it, naming nothing.
bool RecordCreatedIdentity(FileEntry& entry, const std::wstring& name, ProductRecord& record,
                           const FileIdentity& made);
bool RecordCreatedIdentity(FileEntry& entry, const std::wstring& productCode,
                           const FileIdentity& made);

// Drops the created-file entry of the file `name` again: the file was not
// created after all, since something else had its name by then, which
// neither rollback nor a restore may delete. False when the entry could not
// be dropped.
bool ForgetCreatedFile(const std::wstring& name, ProductRecord& record);

// Gives one file back on the spot, as rollback would, after its update failed:
// deletes a created file ("*"), or copies the backup over the file (clearing
// the file's read-only attribute first), then forgets its record entry and
// deletes the backup. Nothing for an entry without backup. A file in use is
// tried again and then left to the next restart; what cannot be done is
// reported to `reporter` and stays recorded. An empty `name` (one that
// could not be learnt) gives the file back and leaves its entry and backup.
void RestoreFile(const FileEntry& entry, const std::wstring& name, ProductRecord& record,
                 Reporter& reporter, const InUseRetry& retry = InUseRetry());
void RestoreFile(const FileEntry& entry, const std::wstring& productCode, Reporter& reporter,
                 const InUseRetry& retry = InUseRetry());

// Gives back every file of the product's record, in the record's
// enumeration order, each as RestoreFile does, and removes the record once
// no entry is left in it. Nothing is written or deleted through a link, in a
// file the update did not make (a created file whose identity or owner is
// not the one recorded), or from a backup whose bytes are not the ones
// backed up; a file in use is replaced at the next restart, except from a
// borrowed backup (FileEntry::BorrowsBackup), which gives its file back as
// any other does but is never deleted nor moved. Every file that is not
// given back, and every backup or entry left over, is reported to `reporter`
// with its file and backup; an entry stays exactly when its file can still
// be given back by a later rollback. A file or backup is taken for missing
// only when its folder is held (a second hold and look when the first
// fails); one missing by name while its folder cannot be held keeps its
// entry and backup, named for the next rollback.
void Rollback(ProductRecord& record, Reporter& reporter, const InUseRetry& retry = InUseRetry());
void Rollback(const std::wstring& productCode, Reporter& reporter,
              const InUseRetry& retry = InUseRetry());

// The first half of commit: deletes every backup of the record that is not
// kept (borrowed ones are kept; created files stay) and forgets each entry:
// the record goes whole (RemoveWholeRecord, backup/BackupStore.h) when it
// holds those entries alone, else entry by entry. Nothing is deleted through a link. A backup
// that stays on disk, and an entry that cannot be forgotten, are reported to
// `reporter`; the entry of a backup missing by name while its folder cannot
// be held stays (as for rollback), for NameEntriesLeft to name.
void DeleteBackups(ProductRecord& record, Reporter& reporter);

// Names, through `reporter`, every entry the product's record holds, each
// kept for a later commit, and says so when the record cannot be read whole.
// Never raises.
void NameEntriesLeft(ProductRecord& record, Reporter& reporter) noexcept;

// Ends the product's update for good: DeleteBackups, then RemoveRecordIfEmpty
// (backup/BackupStore.h), which removes the record once no entry is left in
// it.
void Commit(ProductRecord& record, Reporter& reporter);
void Commit(const std::wstring& productCode, Reporter& reporter);

}  // namespace morvane
