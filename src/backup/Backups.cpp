#include "backup/Backups.h"

#include "backup/BackupFiles.h"
#include "backup/BackupRecord.h"
#include "backup/BackupStore.h"
#include "backup/FreshBackup.h"
#include "filesystem/FileCopy.h"
#include "filesystem/FileErrors.h"
#include "filesystem/LongPathName.h"
#include "filesystem/PathUtils.h"
#include "filesystem/Win32Api.h"

namespace morvane {
namespace {

// How many names CreateBackup tries before it gives up. Far more than any
// directory holds backups of one file; it only keeps a broken directory from
// holding the update for ever.
constexpr int kBackupNameCandidates = 10000;

// What the record says of a file that is about to change.
enum class Earlier {
    None,     // nothing that gives the file back: a backup is to be made
    Stands,   // an entry that gives it back
    Unknown,  // the record or the entry's backup could not be looked at
};

// An entry gives its file back while it is a created-file marker, or while
// the backup it names is there.
Earlier StandingOf(const FileEntry& recorded) {
    if (recorded.BackupPath == kCreatedFileMarker) return Earlier::Stands;
    if (!IsBackupPath(recorded.BackupPath)) return Earlier::None;
    if (GetFileAttributesW(recorded.BackupPath.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return Earlier::Stands;
    }
    return IsNotFound(GetLastError()) ? Earlier::None : Earlier::Unknown;
}

Earlier EarlierEntry(const std::wstring& name, const std::wstring& productCode,
                     FileEntry& recorded) {
    switch (LookUpRecord(name, productCode, recorded)) {
        case RecordLookup::Absent:
            return Earlier::None;
        case RecordLookup::Present:
            return StandingOf(recorded);
        case RecordLookup::Unreadable:
            break;
    }
    return Earlier::Unknown;
}

// A standing entry stays as it is, except that a set keeping its backups
// marks the backup kept.
bool KeepStanding(FileEntry& entry, const std::wstring& name, const FileEntry& recorded,
                  const std::wstring& productCode) {
    const bool marksKept =
        entry.KeepBackup && !recorded.KeepBackup && IsBackupPath(recorded.BackupPath);
    if (marksKept && !WriteRecord(name, RecordDataOf(recorded.BackupPath, true), productCode)) {
        return false;
    }
    entry.BackupPath = recorded.BackupPath;
    return true;
}

// What is left to do for a file once its earlier entry was looked at.
enum class Step {
    Make,    // make the entry (and the backup)
    Done,    // the earlier entry stands
    Failed,  // the file must not be written
};

Step UseEarlierEntry(FileEntry& entry, const std::wstring& name, const std::wstring& productCode) {
    FileEntry recorded;
    switch (EarlierEntry(name, productCode, recorded)) {
        case Earlier::None:
            return Step::Make;
        case Earlier::Stands:
            return KeepStanding(entry, name, recorded, productCode) ? Step::Done : Step::Failed;
        case Earlier::Unknown:
            break;
    }
    return Step::Failed;
}

// A failure after the lookup: the lookup may have made the product key, which
// must not stay behind empty.
bool DropEmptyRecordAndFail(const std::wstring& productCode) {
    RemoveBackupRecord(productCode);
    return false;
}

// Copies `source` (through a handle that must lead to `leadsTo`, where its
// link check found it) to the first backup name of `path` that nothing has
// yet, created exclusively. Empty when no copy could be made. A name is
// looked at before the copy, so that a copy which fails for another reason
// than a taken name is known to have made whatever is at the name now (a
// copy cut short by a full disk leaves part of the file): that is deleted,
// and no other name is tried, since none would cure it.
std::wstring CopyToFreeName(const std::wstring& source, const std::wstring& leadsTo,
                            const std::wstring& path) {
    for (int number = 0; number < kBackupNameCandidates; ++number) {
        std::wstring candidate = BackupNameOf(path, number);
        if (GetFileAttributesW(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
        if (!IsNotFound(GetLastError())) return std::wstring();
        Copy outcome = Copy::Failed;
        try {
            outcome = CopyFileLeadingTo(CopyEnd{source, leadsTo, false},
                                        CopyEnd{candidate, std::wstring(), true});
        } catch (...) {
            // What the copy made at the name goes with it.
            DeleteBackupFile(candidate);
            throw;
        }
        if (outcome == Copy::Copied) return candidate;
        // Nothing was made when the source led elsewhere.
        if (outcome == Copy::LedElsewhere) return std::wstring();
        const DWORD error = GetLastError();
        // Taken between the look and the copy.
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
        DeleteBackupFile(candidate);
        return std::wstring();
    }
    return std::wstring();
}

}  // namespace

bool CreateBackup(FileEntry& entry, const std::wstring& productCode, const std::wstring& leadsTo) {
    // The backup's folder is cut from the path's text: a path that depends on
    // the current directory or drive would put it somewhere else entirely.
    if (!IsFullyQualifiedPath(entry.Path)) return false;
    std::wstring name;
    if (!LongPathName(entry.Path, name)) return false;
    const Step step = UseEarlierEntry(entry, name, productCode);
    if (step != Step::Make) return step == Step::Done || DropEmptyRecordAndFail(productCode);

    // The source is the path as given: it names the file the update reads.
    FreshBackup backup(CopyToFreeName(entry.Path, leadsTo, NormalizePath(entry.Path)));
    if (backup.Path().empty()) return DropEmptyRecordAndFail(productCode);
    std::wstring backupPath = backup.Path();
    const std::wstring data = RecordDataOf(backupPath, entry.KeepBackup);
    // Without its record entry a backup is of no use to rollback, and a file
    // changed without one could not be given back: the owner deletes it.
    if (!WriteRecord(name, data, productCode)) return DropEmptyRecordAndFail(productCode);
    backup.Recorded();
    entry.BackupPath.swap(backupPath);
    return true;
}

std::vector<std::wstring> RecordedBackupPaths(const std::wstring& productCode) {
    std::vector<std::wstring> paths;
    for (FileEntry& recorded : ReadAllRecords(productCode)) {
        if (IsBackupPath(recorded.BackupPath)) paths.push_back(std::move(recorded.BackupPath));
    }
    return paths;
}

bool RecordCreatedFile(FileEntry& entry, const std::wstring& productCode) {
    std::wstring name;
    if (!LongPathName(entry.Path, name)) return false;
    const Step step = UseEarlierEntry(entry, name, productCode);
    if (step != Step::Make) return step == Step::Done || DropEmptyRecordAndFail(productCode);
    if (!WriteRecord(name, kCreatedFileMarker, productCode))
        return DropEmptyRecordAndFail(productCode);
    entry.BackupPath = kCreatedFileMarker;
    return true;
}

bool ForgetCreatedFile(const FileEntry& entry, const std::wstring& productCode) {
    std::wstring name;
    if (!LongPathName(entry.Path, name) || !DeleteRecord(name, productCode)) return false;
    // A record left empty goes, as it would had the entry never been made.
    RemoveBackupRecord(productCode);
    return true;
}

}  // namespace morvane
