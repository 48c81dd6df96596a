// The end of an update: rollback gives every recorded file back, commit
// drops the backups. Both forget an entry only once it is dealt with, so that
// the record keeps whatever a later rollback or commit still has to do.
#include <cstdint>
#include <string>
#include <vector>

#include "backup/BackupDigest.h"
#include "backup/BackupRecord.h"
#include "backup/BackupStore.h"
#include "backup/Backups.h"
#include "errors/CaughtFailure.h"
#include "errors/Exception.h"
#include "errors/LogLines.h"
#include "errors/MessageNumbers.h"
#include "errors/Reporter.h"
#include "filesystem/FileCopy.h"
#include "filesystem/FileDeletion.h"
#include "filesystem/FileErrors.h"
#include "filesystem/FileHandle.h"
#include "filesystem/HeldFolders.h"
#include "filesystem/LinkCheck.h"
#include "filesystem/LongPathName.h"
#include "filesystem/PathUtils.h"
#include "filesystem/TrustedOwners.h"
#include "filesystem/Win32Api.h"

namespace morvane {
namespace {

void ReportNumber(Reporter& reporter, std::int32_t number, const std::wstring& file,
                  const std::wstring& backup) {
    reporter.Report(FileFailure(number, file, backup));
}

void ReportBackupLeft(Reporter& reporter, const std::wstring& backup, const std::wstring& path) {
    ReportNumber(reporter, MessageNumber::BackupLeft, path, backup);
}

void ReportEntryLeft(Reporter& reporter, const std::wstring& path) {
    ReportNumber(reporter, MessageNumber::EntryLeft, path, std::wstring());
}

// Reports an entry whose backup the update cannot have made (4129); neither
// file is touched.
void ReportUntrustedEntry(Reporter& reporter, const std::wstring& path,
                          const std::wstring& backup) {
    ReportNumber(reporter, MessageNumber::UntrustedEntry, path, backup);
}

void ReportLink(const std::wstring& path, Reporter& reporter) {
    ReportNumber(reporter, MessageNumber::BehindLink, path, std::wstring());
}

// Raises the report of a recorded file that is not given back: its entry and
// its backup stay. RestoreEntry reports it.
[[noreturn]] void ThrowFileKept(std::int32_t number, const std::wstring& path,
                                const std::wstring& backup = std::wstring()) {
    throw FileFailure(number, path, backup);
}

// Holds the folder of a recorded file (HeldFolders.h), where its backup lies
// too, so that it cannot be swapped for a link while the file is given back
// or its backup deleted. Reported and true when the entry must be left for
// now: another process has the folder open for renaming or deleting it
// (4134), or it is a link (4119). A folder that cannot be held for another
// reason only loses the guard: the checks of each use stay.
bool FolderRefused(const std::wstring& path, HeldFolders& folders, Reporter& reporter) {
    const std::wstring folder = FolderOf(NormalizePath(path));
    switch (folders.Hold(folder, folder)) {
        case FolderHold::Held:
        case FolderHold::Missing:
        case FolderHold::NotHeld:
            return false;
        case FolderHold::InUse:
            ReportNumber(reporter, MessageNumber::FolderInUse, path, std::wstring());
            return true;
        case FolderHold::Link:
            ReportLink(path, reporter);
            return true;
    }
    return true;
}

// Whether the file at `path` is gone for good: its folder is held now (a
// second hold of it, should the first have failed), so that its name leads
// into that very folder, which no process going through the system can
// rename or swap meanwhile, and the name, asked again there, is not found.
// A folder renamed away or missing for a moment makes every file in it look
// missing by name: rollback and commit must not take that for a file given
// back, a backup lost or a backup deleted, and forget the entry that is the
// only way back.
bool GoneFromItsHeldFolder(const std::wstring& path, HeldFolders& folders) {
    const std::wstring folder = FolderOf(NormalizePath(path));
    if (folders.Hold(folder, folder) != FolderHold::Held) return false;
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    return IsNotFound(GetLastError());
}

// What the check of a recorded path found, for the use right after it.
struct CheckedPath {
    bool missing = false;    // nothing is there
    std::wstring finalPath;  // where it leads, when the system tells
};

// A file or folder swapped for a link after the update must not be written or
// deleted through: it could lead to a system file. The record does not say
// which folders were the set's, so the whole path counts; a path whose state
// cannot be told counts as a link. A missing file is fine: its folders hold no
// link. Reported (4119) with `path`.
bool LeadsThroughLink(const std::wstring& path, Reporter& reporter, CheckedPath& checked) {
    const LinkCheck check = CheckForLinks(path, std::wstring(), checked.finalPath);
    checked.missing = check == LinkCheck::Missing;
    if (check != LinkCheck::Link && check != LinkCheck::Unknown) return false;
    ReportLink(path, reporter);
    return true;
}

// The check of a recorded path before its use. An entry that kept where its
// file led (`leadsTo`, for a backup where the backup must lead) is held to
// that: each use's handle is compared with it, so that a folder that was a
// junction or a substituted drive at the update passes, while a link
// planted since leads the handle elsewhere. An entry of an earlier version
// has the whole path checked, as LeadsThroughLink does. Reported (4119) and
// true when the path must not be used.
bool RecordedPathRefused(const std::wstring& path, const std::wstring& leadsTo, Reporter& reporter,
                         CheckedPath& checked) {
    if (leadsTo.empty()) return LeadsThroughLink(path, reporter, checked);
    checked.finalPath = leadsTo;
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    checked.missing = IsNotFound(GetLastError());
    if (checked.missing) return false;
    // Neither there nor missing: as a link, it cannot be told where it leads.
    ReportLink(path, reporter);
    return true;
}

// How one try at a recorded file came out.
enum class Attempt {
    Done,
    Missing,       // its name is not found (any more)
    InUse,         // another process has the file open: worth another try
    OwnerUnknown,  // the owner of a file to delete could not be read
    Failed,        // for any other reason
};

// A failed system call's outcome, from the error it left.
Attempt FailedCall() {
    const DWORD error = GetLastError();
    if (IsNotFound(error)) return Attempt::Missing;
    return IsInUse(error) ? Attempt::InUse : Attempt::Failed;
}

// Deletes a recorded file (a created file, or a backup) through a handle that
// must lead where its check found it to; a link swapped in since is reported
// (4119) and the file stays. With `identity` only that very file goes, and
// with `owners` only one they trust: another file, or one
// another account owns, sets `another` and stays, unreported here. A file
// whose owner cannot be read stays too (OwnerUnknown, never retried as in
// use, so that it is not left to the restart's deletion, which checks no
// owner).
// What the check found missing is not looked for again: whatever has the
// name now was not recorded.
Attempt DeleteRecordedFile(const std::wstring& path, const CheckedPath& checked, Reporter& reporter,
                           const FileIdentity* identity = nullptr, bool* another = nullptr,
                           TrustedOwners* owners = nullptr) {
    if (checked.missing) return Attempt::Missing;
    switch (DeleteFileLeadingTo(path, checked.finalPath, identity, owners)) {
        case Deletion::Deleted:
            return Attempt::Done;
        case Deletion::LedElsewhere:
            ReportLink(path, reporter);
            return Attempt::Failed;
        case Deletion::AnotherFile:
        case Deletion::AnotherOwner:
            if (another != nullptr) *another = true;
            return Attempt::Failed;
        case Deletion::OwnerUnknown:
            return Attempt::OwnerUnknown;
        case Deletion::Failed:
            break;
    }
    return FailedCall();
}

// Runs `attempt` until it comes out other than InUse or has been made
// retry.Tries times; answers the last outcome.
template <typename Try>
Attempt TryWhileInUse(const InUseRetry& retry, Try attempt) {
    for (int tried = 1;; ++tried) {
        const Attempt outcome = attempt();
        if (outcome != Attempt::InUse || tried >= retry.Tries) return outcome;
        Sleep(retry.PauseMilliseconds);
    }
}

// What became of one recorded file that was not kept (ThrowFileKept).
enum class Ending {
    GivenBack,   // as before the update: the entry and the backup may go
    Unrecorded,  // left to the restart, or nothing to give it back from: the
                 // entry goes, the backup (if any) stays
    Unseen,      // missing by name while its folder could not be held: the
                 // entry and the backup stay, for the next rollback, which
                 // names it (TellWhatIsLeft)
};

// Deletes the file a created-file entry names. Only the file the update made
// goes, known by the identity the entry kept (`createdAs`) and by its owner,
// which must be the system, the administrators or the update's own account:
// another file that has the name by then (put there since, or named by an
// entry the update did not write), or one that another account owns (a user
// who took it over), is left and reported (4136), and the entry goes. One
// whose owner cannot be read is kept with its entry (4125). An entry
// without an identity (the update stopped before it knew the file, or an
// earlier version wrote it) cannot tell its file from any other, so a file
// its name leads to is left and reported the same way.
Ending DeleteCreatedFile(const std::wstring& path, const std::wstring& createdAs,
                         const CheckedPath& checked, Reporter& reporter, const InUseRetry& retry,
                         HeldFolders& folders, TrustedOwners& owners) {
    if (checked.missing)
        return GoneFromItsHeldFolder(path, folders) ? Ending::GivenBack : Ending::Unseen;
    FileIdentity identity;
    if (!IdentityOfCreatedAs(createdAs, identity)) {
        ReportNumber(reporter, MessageNumber::ForeignCreatedFile, path, std::wstring());
        return Ending::Unrecorded;
    }
    const FileIdentity* const made = &identity;
    bool another = false;
    const Attempt outcome = TryWhileInUse(retry, [&] {
        return DeleteRecordedFile(path, checked, reporter, made, &another, &owners);
    });
    if (outcome == Attempt::Done) {
        reporter.Inform(LogLine::CreatedRemoved(path));
        return Ending::GivenBack;
    }
    if (another) {
        ReportNumber(reporter, MessageNumber::ForeignCreatedFile, path, std::wstring());
        return Ending::Unrecorded;
    }
    if (outcome == Attempt::Missing) {
        return GoneFromItsHeldFolder(path, folders) ? Ending::GivenBack : Ending::Unseen;
    }
    if (outcome == Attempt::InUse &&
        MoveFileExW(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
        ReportNumber(reporter, MessageNumber::CreatedFileAtRestart, path, std::wstring());
        return Ending::Unrecorded;
    }
    ThrowFileKept(MessageNumber::CreatedFileKept, path);
}

// What the check of a backup's bytes against the SHA-256 its entry keeps
// found.
enum class BackupBytes {
    Recorded,      // the bytes the update put there, or an entry without a
                   // digest (an earlier version's), which is not checked
    Other,         // other bytes: not the update's backup
    Missing,       // not there by its name
    LedElsewhere,  // the open led elsewhere than its check had found
    Unknown,       // it cannot be told: the open or a read failed
};

// Opens the backup for reading, sharing only reads (no process can write or
// delete it for as long as `held` lives, so the bytes hashed are the ones the
// copy then meets), checks the handle against where its check found the
// backup, and compares the digest of its bytes with `holds`.
BackupBytes CheckBackupBytes(const std::wstring& backup, const CheckedPath& checked,
                             const std::wstring& holds, FileHandle& held) {
    if (holds.empty()) return BackupBytes::Recorded;
    Sha256Digest recorded{};
    if (!Sha256FromHex(holds, recorded)) return BackupBytes::Other;
    held = FileHandle(::CreateFileW(backup.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!held.IsValid()) {
        return IsNotFound(GetLastError()) ? BackupBytes::Missing : BackupBytes::Unknown;
    }
    FileFacts facts;
    switch (HandleIsTheFile(held.Get(), checked.finalPath, facts)) {
        case LinkCheck::NoLink:
            break;
        case LinkCheck::Link:
            return BackupBytes::LedElsewhere;
        default:
            return BackupBytes::Unknown;
    }
    Sha256Digest digest{};
    try {
        if (!DigestOfFile(held.Get(), digest)) return BackupBytes::Unknown;
    } catch (const Exception&) {
        // The system's hash failed: the backup is told as one that cannot
        // be checked, and named with its file.
        return BackupBytes::Unknown;
    }
    return digest == recorded ? BackupBytes::Recorded : BackupBytes::Other;
}

// A backup its name does not find: lost (reported, 4128, and the entry goes)
// only when it is gone from its held folder; else it stays recorded.
Ending BackupNotThere(const std::wstring& path, const std::wstring& backup, Reporter& reporter,
                      HeldFolders& folders) {
    if (!GoneFromItsHeldFolder(backup, folders)) return Ending::Unseen;
    ReportNumber(reporter, MessageNumber::BackupMissing, path, backup);
    return Ending::Unrecorded;
}

// Copies the backup over the file through handles checked against where
// their checks found them (a link swapped in since is reported, 4119, and
// nothing is written). A file still in use after the tries gets the backup
// moved over it at the next restart, when `mayWaitForRestart` (the entry can
// be forgotten, so no commit deletes the move's source).
Ending CopyBackupBack(const std::wstring& path, const CheckedPath& file, const std::wstring& backup,
                      const std::wstring& holds, const CheckedPath& checkedBackup,
                      Reporter& reporter, const InUseRetry& retry, bool mayWaitForRestart,
                      HeldFolders& folders) {
    // Nothing to give the file back from: it stays as the update left it.
    if (checkedBackup.missing) return BackupNotThere(path, backup, reporter, folders);
    // Only the bytes the update backed up go back: another file under the
    // backup's name (planted, or changed since) is left, and so is the
    // file, with the entry forgotten (4129). The backup stays held, unshared
    // for writing, until the copy is done.
    FileHandle held;
    switch (CheckBackupBytes(backup, checkedBackup, holds, held)) {
        case BackupBytes::Recorded:
            break;
        case BackupBytes::Other:
            ReportUntrustedEntry(reporter, path, backup);
            return Ending::Unrecorded;
        case BackupBytes::Missing:
            return BackupNotThere(path, backup, reporter, folders);
        case BackupBytes::LedElsewhere:
            ThrowFileKept(MessageNumber::BehindLink, backup);
        case BackupBytes::Unknown:
            ThrowFileKept(MessageNumber::RestoreFailed, path, backup);
    }
    bool ledElsewhere = false;
    const CopyEnd from{backup, checkedBackup.finalPath, checkedBackup.missing};
    const CopyEnd to{path, file.finalPath, file.missing};
    const auto copy = [&] {
        switch (CopyFileLeadingTo(from, to)) {
            case Copy::Copied:
                return Attempt::Done;
            case Copy::LedElsewhere:
                ledElsewhere = true;
                return Attempt::Failed;
            case Copy::Failed:
                break;
        }
        return FailedCall();
    };
    const Attempt outcome = TryWhileInUse(retry, copy);
    if (outcome == Attempt::Done) {
        reporter.Inform(LogLine::Restored(path));
        return Ending::GivenBack;
    }
    if (ledElsewhere) ThrowFileKept(MessageNumber::BehindLink, path);
    if (GetFileAttributesW(backup.c_str()) == INVALID_FILE_ATTRIBUTES &&
        IsNotFound(GetLastError())) {
        return BackupNotThere(path, backup, reporter, folders);
    }
    if (mayWaitForRestart && outcome == Attempt::InUse &&
        MoveFileExW(backup.c_str(), path.c_str(),
                    MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING)) {
        ReportNumber(reporter, MessageNumber::RestoreAtRestart, path, backup);
        return Ending::Unrecorded;
    }
    ThrowFileKept(MessageNumber::RestoreFailed, path, backup);
}

// What became of a backup commit was to delete.
enum class Dropping {
    Gone,    // deleted, or gone from its held folder: the entry goes
    Left,    // still there, reported: the entry goes all the same
    Unseen,  // missing by name while its folder could not be held, or its
             // owner could not be read: the entry stays, for the next commit
};

// Deletes a backup that is no longer needed, as its link check found it.
// Only a trusted account's file goes: a user who can write the folder could
// have put a file of their own under the backup's name, which is left and
// named (4141). One whose owner cannot be read stays, with its entry, for a
// later commit (the commit's end names it, 4131).
Dropping DropBackup(const std::wstring& backup, const CheckedPath& checked,
                    const std::wstring& path, Reporter& reporter, HeldFolders& folders,
                    TrustedOwners& owners) {
    bool another = false;
    const Attempt outcome =
        DeleteRecordedFile(backup, checked, reporter, nullptr, &another, &owners);
    if (outcome == Attempt::Done) return Dropping::Gone;
    if (outcome == Attempt::Missing) {
        return GoneFromItsHeldFolder(backup, folders) ? Dropping::Gone : Dropping::Unseen;
    }
    if (outcome == Attempt::OwnerUnknown) return Dropping::Unseen;
    ReportNumber(reporter, another ? MessageNumber::ForeignBackup : MessageNumber::BackupLeft, path,
                 backup);
    return Dropping::Left;
}

// Commit's step for one entry's backup: deletes it unless it is kept. A
// backup that stays loses its entry all the same: the update is final, and
// no later rollback may give that backup back. One swapped for a link stays
// too (Wine would delete what it leads to). One the update cannot have made
// is not deleted. One that cannot be told stays as well. False only for a
// backup missing by name while its folder could not be held: it may be there
// still, so its entry stays, for the next commit.
bool CommitBackupOf(const FileEntry& entry, Reporter& reporter, HeldFolders& folders,
                    TrustedOwners& owners) {
    if (entry.KeepBackup || !IsBackupPath(entry.BackupPath)) return true;
    CheckedPath backup;
    switch (MatchBackupName(entry.Path, entry.BackupPath)) {
        case BackupNameMatch::Made:
            if (!FolderRefused(entry.BackupPath, folders, reporter) &&
                !RecordedPathRefused(entry.BackupPath,
                                     BackupLeadsTo(entry.LeadsTo, entry.BackupPath), reporter,
                                     backup)) {
                return DropBackup(entry.BackupPath, backup, entry.Path, reporter, folders,
                                  owners) != Dropping::Unseen;
            }
            break;
        case BackupNameMatch::Foreign:
            ReportUntrustedEntry(reporter, entry.Path, entry.BackupPath);
            break;
        case BackupNameMatch::Unknown:
            ReportBackupLeft(reporter, entry.BackupPath, entry.Path);
            break;
    }
    return true;
}

// Forgets the entry of a file given back, then deletes its backup. The entry
// goes first: one that stays (its deletion failed) keeps its backup, from
// which the next rollback gives the file back once more, and nothing else;
// had the backup gone first, that rollback would find the entry naming
// nothing and take the file for lost. A backup that then cannot be deleted,
// or whose deletion raises, is recorded again for the next rollback or
// commit; only when that fails too is it left unrecorded, and said so. A
// file under the backup's name that another account owns is not the
// update's backup: it is left, named (4141), and not recorded again. A
// borrowed backup (FileEntry::BorrowsBackup) is an earlier installation's
// kept one, which outlives this installation's rollback: it stays.
void ForgetGivenBack(const FileEntry& entry, const CheckedPath& backup,
                     const std::wstring& recordName, ProductRecord& record, Reporter& reporter,
                     HeldFolders& folders, TrustedOwners& owners) {
    if (!record.Delete(recordName)) {
        ReportEntryLeft(reporter, entry.Path);
        return;
    }
    const std::wstring& backupPath = entry.BackupPath;
    if (!IsBackupPath(backupPath) || entry.BorrowsBackup) return;
    const std::wstring data = RecordDataOf(entry);
    bool dropped = false;
    bool another = false;
    try {
        const Attempt outcome =
            DeleteRecordedFile(backupPath, backup, reporter, nullptr, &another, &owners);
        dropped = outcome == Attempt::Done ||
                  (outcome == Attempt::Missing && GoneFromItsHeldFolder(backupPath, folders));
    } catch (...) {
        record.Write(recordName, data);
        throw;
    }
    if (another) {
        ReportNumber(reporter, MessageNumber::ForeignBackup, entry.Path, backupPath);
        return;
    }
    if (!dropped && !record.Write(recordName, data)) {
        ReportBackupLeft(reporter, backupPath, entry.Path);
    }
}

// Gives one recorded file back, then forgets its entry (`recordName`, null
// when it is not known) and deletes its backup (ForgetGivenBack), with the
// file's folder held by `folders` meanwhile. Without a known entry the
// backup stays, for the rollback or commit that the entry is left to. A
// file kept (ThrowFileKept) raises its report. False, entry and backup left
// as they are, when a file was missing by name while its folder could not be
// held (Ending::Unseen).
bool RestoreRecordedFile(const FileEntry& entry, const std::wstring* recordName,
                         ProductRecord& record, Reporter& reporter, const InUseRetry& retry,
                         HeldFolders& folders, TrustedOwners& owners) {
    const std::wstring& path = entry.Path;
    const std::wstring& backupPath = entry.BackupPath;
    const std::wstring& leadsTo = entry.LeadsTo;
    Ending ending = Ending::GivenBack;
    // Left alone, entry and backup kept, for a rollback once the link is gone.
    CheckedPath file;
    CheckedPath backup;
    // An entry the update cannot have written is forgotten, its files left;
    // one that cannot be told stays, for the next rollback or commit.
    const BackupNameMatch match =
        IsBackupPath(backupPath) ? MatchBackupName(path, backupPath) : BackupNameMatch::Made;
    if (match == BackupNameMatch::Unknown) {
        ThrowFileKept(MessageNumber::RestoreFailed, path, backupPath);
    }
    if (match == BackupNameMatch::Foreign) {
        ReportUntrustedEntry(reporter, path, backupPath);
        if (recordName != nullptr && !record.Delete(*recordName)) {
            ReportEntryLeft(reporter, path);
        }
        return true;
    }
    if (FolderRefused(path, folders, reporter)) return true;
    if (RecordedPathRefused(path, leadsTo, reporter, file)) return true;
    if (IsBackupPath(backupPath) &&
        RecordedPathRefused(backupPath, BackupLeadsTo(leadsTo, backupPath), reporter, backup)) {
        return true;
    }
    if (backupPath == kCreatedFileMarker) {
        ending = DeleteCreatedFile(path, entry.CreatedAs, file, reporter, retry, folders, owners);
    } else if (IsBackupPath(backupPath)) {
        // A borrowed backup is never moved over its file at the restart:
        // it must stay where it is.
        ending = CopyBackupBack(path, file, backupPath, entry.BackupHolds, backup, reporter, retry,
                                recordName != nullptr && !entry.BorrowsBackup, folders);
    }
    if (ending == Ending::Unseen) return false;
    if (recordName == nullptr) return true;
    if (ending == Ending::GivenBack) {
        ForgetGivenBack(entry, backup, *recordName, record, reporter, folders, owners);
        return true;
    }
    if (!record.Delete(*recordName)) ReportEntryLeft(reporter, path);
    return true;
}

// RestoreRecordedFile, with a file kept reported and its entry left as it is.
void RestoreEntry(const FileEntry& entry, const std::wstring* recordName, ProductRecord& record,
                  Reporter& reporter, const InUseRetry& retry, HeldFolders& folders,
                  TrustedOwners& owners) {
    try {
        // A second look, once: a folder missing for a moment may be back.
        if (!RestoreRecordedFile(entry, recordName, record, reporter, retry, folders, owners)) {
            RestoreRecordedFile(entry, recordName, record, reporter, retry, folders, owners);
        }
    } catch (const Exception& kept) {
        reporter.Report(kept);
    }
}

// Tells, best effort, that the work on `subject` stopped at something raised
// (no memory left, in practice); the entry it was on stays in the record.
void TellStopped(Reporter& reporter, const wchar_t* what, const std::wstring& subject) noexcept {
    try {
        reporter.Report(CaughtFailure(what + subject));
    } catch (...) {
    }
}

// After a rollback or commit: names every entry the record still holds, each
// of which the product's next rollback or commit finishes; and says so when
// the record cannot be read whole. Nothing when the record is gone.
void TellWhatIsLeft(ProductRecord& record, Reporter& reporter, bool rollback) {
    bool whole = true;
    for (const FileEntry& entry : record.ReadAll(&whole)) {
        if (!rollback) {
            ReportNumber(reporter, MessageNumber::EntryKeptForCommit, entry.Path, std::wstring());
        } else if (entry.BackupPath == kCreatedFileMarker) {
            ReportNumber(reporter, MessageNumber::CreatedEntryKeptForRollback, entry.Path,
                         std::wstring());
        } else {
            ReportNumber(reporter, MessageNumber::EntryKeptForRollback, entry.Path,
                         entry.BackupPath);
        }
    }
    if (!whole) {
        ReportNumber(reporter, MessageNumber::RecordNotReadWhole, record.ProductCode(),
                     std::wstring());
    }
}

// The entries of the product's record; none, and that told, when reading
// it raises.
std::vector<FileEntry> ReadEntriesOrTell(ProductRecord& record, Reporter& reporter,
                                         const wchar_t* what) {
    try {
        return record.ReadAll();
    } catch (...) {
        TellStopped(reporter, what, L"the backup record");
        return {};
    }
}

// Hands each of `entries` to `handle`, going on past an entry whose handling
// raises (told, its entry left as it is). Answers the entries `handle`
// answered true for.
template <typename Handle>
std::vector<FileEntry> ForEachEntry(const std::vector<FileEntry>& entries, Reporter& reporter,
                                    const wchar_t* what, Handle handle) {
    std::vector<FileEntry> handled;
    for (const FileEntry& entry : entries) {
        try {
            if (handle(entry)) handled.push_back(entry);
        } catch (...) {
            TellStopped(reporter, what, entry.Path);
        }
    }
    return handled;
}

// Names what the record still holds; never raises: what cannot be told
// then is said in general.
void TellWhatIsLeftOrSaySo(ProductRecord& record, Reporter& reporter, bool rollback) noexcept {
    try {
        TellWhatIsLeft(record, reporter, rollback);
    } catch (...) {
        try {
            ReportNumber(reporter, MessageNumber::RecordNotReadWhole, record.ProductCode(),
                         std::wstring());
        } catch (...) {
        }
    }
}

// Removes the record once it is empty (RemoveRecordIfEmpty) and names what it
// still holds.
void FinishRecord(ProductRecord& record, Reporter& reporter, bool rollback) noexcept {
    // A removal that raised is told as one that left the key.
    RecordRemoval removal = RecordRemoval::KeyLeft;
    try {
        removal = record.RemoveIfEmpty();
    } catch (...) {
    }
    TellWhatIsLeftOrSaySo(record, reporter, rollback);
    if (removal != RecordRemoval::KeyLeft) return;
    try {
        ReportNumber(reporter, MessageNumber::RecordKeyLeft, record.ProductCode(), std::wstring());
    } catch (...) {
    }
}

}  // namespace

void RestoreFile(const FileEntry& entry, const std::wstring& name, ProductRecord& record,
                 Reporter& reporter, const InUseRetry& retry) {
    if (entry.BackupPath.empty()) return;
    HeldFolders folders;
    TrustedOwners owners;
    RestoreEntry(entry, name.empty() ? nullptr : &name, record, reporter, retry, folders, owners);
    // A record left empty goes, as it would had the entry never been made:
    // after a pass without rollback nothing else would remove it.
    record.RemoveIfEmpty();
}

void RestoreFile(const FileEntry& entry, const std::wstring& productCode, Reporter& reporter,
                 const InUseRetry& retry) {
    if (entry.BackupPath.empty()) return;
    ProductRecord record(productCode, ProductRecord::KeyUse::EachOperation);
    std::wstring name;
    if (!LongPathName(entry.Path, name)) name.clear();
    RestoreFile(entry, name, record, reporter, retry);
}

void Rollback(ProductRecord& record, Reporter& reporter, const InUseRetry& retry) {
    const wchar_t* const what = L"The rollback of ";
    HeldFolders folders;
    // One owner check for the whole rollback: the accounts a backup's or a
    // created file's owner is compared with are made or asked for once.
    TrustedOwners owners;
    ForEachEntry(ReadEntriesOrTell(record, reporter, what), reporter, what,
                 [&](const FileEntry& entry) {
                     RestoreEntry(entry, &entry.Path, record, reporter, retry, folders, owners);
                     return true;
                 });
    folders.Release();
    FinishRecord(record, reporter, true);
}

void Rollback(const std::wstring& productCode, Reporter& reporter, const InUseRetry& retry) {
    ProductRecord record(productCode);
    Rollback(record, reporter, retry);
}

void DeleteBackups(ProductRecord& record, Reporter& reporter) {
    const wchar_t* const what = L"The commit of ";
    HeldFolders folders;
    // One owner check for the whole commit, as for a rollback.
    TrustedOwners owners;
    const std::vector<FileEntry> dropped = ForEachEntry(
        ReadEntriesOrTell(record, reporter, what), reporter, what, [&](const FileEntry& entry) {
            // A second look, once: a folder missing for a moment may be back.
            return CommitBackupOf(entry, reporter, folders, owners) ||
                   CommitBackupOf(entry, reporter, folders, owners);
        });
    folders.Release();
    // Every entry read is forgotten: a record that holds those alone goes
    // whole, in one call rather than one per entry. An entry whose end raised
    // stays, for the commit that finishes the work.
    bool removed = false;
    try {
        removed = record.RemoveWhole(dropped.size());
    } catch (...) {
    }
    if (removed) return;
    ForEachEntry(dropped, reporter, what, [&](const FileEntry& entry) {
        if (!record.Delete(entry.Path)) ReportEntryLeft(reporter, entry.Path);
        return true;
    });
}

void NameEntriesLeft(ProductRecord& record, Reporter& reporter) noexcept {
    try {
        TellWhatIsLeft(record, reporter, false);
    } catch (...) {
        try {
            ReportNumber(reporter, MessageNumber::RecordNotReadWhole, record.ProductCode(),
                         std::wstring());
        } catch (...) {
        }
    }
}

void Commit(ProductRecord& record, Reporter& reporter) {
    DeleteBackups(record, reporter);
    FinishRecord(record, reporter, false);
}

void Commit(const std::wstring& productCode, Reporter& reporter) {
    ProductRecord record(productCode);
    Commit(record, reporter);
}

}  // namespace morvane
