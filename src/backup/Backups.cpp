#include "backup/Backups.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "backup/BackupRecord.h"
#include "backup/BackupStore.h"
#include "backup/FreshBackup.h"
#include "filesystem/FileCopy.h"
#include "filesystem/NewFile.h"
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
// the backup it names is there. One whose backup no update of the file makes
// (MatchBackupName) would be dropped by rollback: a fresh backup replaces it.
Earlier StandingOf(const std::wstring& name, const FileEntry& recorded) {
    if (recorded.BackupPath == kCreatedFileMarker) return Earlier::Stands;
    if (!IsBackupPath(recorded.BackupPath)) return Earlier::None;
    switch (MatchBackupName(name, recorded.BackupPath)) {
        case BackupNameMatch::Made:
            break;
        case BackupNameMatch::Foreign:
            return Earlier::None;
        case BackupNameMatch::Unknown:
            return Earlier::Unknown;
    }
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
            return StandingOf(name, recorded);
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
    if (marksKept && !WriteRecord(name, RecordDataOf(recorded.BackupPath, true, recorded.LeadsTo),
                                  productCode)) {
        return false;
    }
    entry.BackupPath = recorded.BackupPath;
    entry.LeadsTo = recorded.LeadsTo;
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

// Where a backup named `name` in the folder of the file that leads to
// `fileFinal` must lead: that folder's final path and the name. Empty (not
// compared) when the system gave the file no final path.
std::wstring BackupLeadsTo(const std::wstring& fileFinal, const std::wstring& name) {
    if (fileFinal.empty()) return std::wstring();
    std::wstring folder = ParentDirectory(fileFinal);
    AppendBackslash(folder);
    return folder + name;
}

// The original's bytes in the new backup, then its last write time and
// attributes, as a copy by the system would give them (its alternate data
// streams are not kept: a text file's update reads and writes its main
// stream only).
bool FillBackup(const OriginalFile& original, const FileHandle& backup) {
    if (original.bytesKept) {
        const std::vector<unsigned char>& bytes = original.bytes;
        DWORD written = 0;
        if (!bytes.empty() && (!::WriteFile(backup.Get(), bytes.data(),
                                            static_cast<DWORD>(bytes.size()), &written, nullptr) ||
                               written != bytes.size())) {
            return false;
        }
    } else if (!original.file.Rewind() || !CopyBytes(original.file.Handle(), backup.Get())) {
        return false;
    }
    FILE_BASIC_INFO basic{};
    basic.LastWriteTime.QuadPart = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(original.file.Facts().lastWriteTime.dwHighDateTime) << 32) |
        original.file.Facts().lastWriteTime.dwLowDateTime);
    basic.FileAttributes = original.file.Facts().attributes;
    return ::SetFileInformationByHandle(backup.Get(), FileBasicInfo, &basic, sizeof basic) != FALSE;
}

// Makes the backup of `original` (the file at `path`) at the first backup
// name that nothing has, created exclusively: no name is looked at before,
// a taken name just moves on to the next. The backup must be made in the
// folder the file leads to (NewFile.h: one made elsewhere is deleted). An
// empty owner when no backup could be made; what a failed fill made goes.
FreshBackup MakeBackupOf(const OriginalFile& original, const std::wstring& path,
                         bool* madeElsewhere) {
    for (int number = 0; number < kBackupNameCandidates; ++number) {
        std::wstring candidate = BackupNameOf(path, number);
        FileHandle file;
        const Creation made = CreateNewFile(
            candidate, BackupLeadsTo(original.file.FinalPath(), FileNameOf(candidate)),
            GENERIC_WRITE, file);
        if (made == Creation::NameTaken) continue;
        if (made == Creation::MadeElsewhere && madeElsewhere != nullptr) *madeElsewhere = true;
        if (made != Creation::Created) return FreshBackup();
        bool filled = false;
        try {
            filled = FillBackup(original, file);
        } catch (...) {
            DiscardNewFile(file);
            throw;
        }
        if (!filled) {
            DiscardNewFile(file);
            return FreshBackup();
        }
        return FreshBackup(std::move(candidate), std::move(file));
    }
    return FreshBackup();
}

// Makes sure the record can give entry.Path back (CreateBackup), with the
// backup, when one is to be made, made by `make` at the file's long name
// (LongPathName: a file reached through 8.3 aliases gets the backup named
// from its own name, as MatchBackupName expects).
template <typename Make>
bool BackUpWith(FileEntry& entry, const std::wstring& productCode, Make&& make) {
    // The backup's folder is cut from the path's text: a path that depends on
    // the current directory or drive would put it somewhere else entirely.
    if (!IsFullyQualifiedPath(entry.Path)) return false;
    std::wstring name;
    if (!LongPathName(entry.Path, name)) return false;
    const Step step = UseEarlierEntry(entry, name, productCode);
    if (step != Step::Make) return step == Step::Done || DropEmptyRecordAndFail(productCode);

    FreshBackup backup = make(name);
    if (backup.Path().empty()) return DropEmptyRecordAndFail(productCode);
    std::wstring backupPath = backup.Path();
    const std::wstring data = RecordDataOf(backupPath, entry.KeepBackup, entry.LeadsTo);
    // Without its record entry a backup is of no use to rollback, and a file
    // changed without one could not be given back: the owner deletes it.
    if (!WriteRecord(name, data, productCode)) return DropEmptyRecordAndFail(productCode);
    backup.Recorded();
    entry.BackupPath.swap(backupPath);
    return true;
}

}  // namespace

bool CreateBackup(FileEntry& entry, const std::wstring& productCode, const OriginalFile& original,
                  bool* madeElsewhere) {
    entry.LeadsTo = original.file.FinalPath();
    return BackUpWith(entry, productCode, [&](const std::wstring& path) {
        return MakeBackupOf(original, path, madeElsewhere);
    });
}

bool CreateBackup(FileEntry& entry, const std::wstring& productCode, const std::wstring& leadsTo) {
    // The file is opened only when a backup is to be made of it.
    entry.LeadsTo = leadsTo;
    return BackUpWith(entry, productCode, [&](const std::wstring& path) {
        HeldFile held;
        if (held.Open(entry.Path, leadsTo) != HeldOpen::Held) return FreshBackup();
        const std::vector<unsigned char> none;
        return MakeBackupOf(OriginalFile{held, none, false}, path, nullptr);
    });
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
    if (!WriteRecord(name, RecordDataOf(kCreatedFileMarker, false, entry.LeadsTo), productCode)) {
        return DropEmptyRecordAndFail(productCode);
    }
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
