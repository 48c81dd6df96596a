#include "backup/Backups.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "backup/BackupDigest.h"
#include "backup/BackupRecord.h"
#include "backup/BackupStore.h"
#include "backup/FreshBackup.h"
#include "backup/KeptBackups.h"
#include "errors/Exception.h"
#include "errors/MessageNumbers.h"
#include "filesystem/FileCopy.h"
#include "filesystem/FileDeletion.h"
#include "filesystem/NewFile.h"
#include "filesystem/FileErrors.h"
#include "filesystem/LinkCheck.h"
#include "filesystem/LongPathName.h"
#include "filesystem/PathUtils.h"
#include "filesystem/Win32Api.h"

namespace morvane {
namespace {

// The file must not be written: its backup or its record entry could not be
// made (4116), or its backup was made behind a link (4119).
[[noreturn]] void Fail(const FileEntry& entry, std::int32_t number = MessageNumber::CannotWrite) {
    throw FileFailure(number, entry.Path);
}

// Whether a created-file entry stands for the file: when it is missing (the
// create the entry was made for did not happen), or it is the very file an
// earlier set of the update made (`existing`, held open: its identity is
// the one the entry kept). An entry for another file there (planted, or
// without an identity) would have rollback leave the original changed: a
// fresh backup replaces it. The identity is asked only here, for a
// created-file entry; one the system cannot tell fails the file.
bool CreatedEntryStands(const FileEntry& entry, const FileEntry& recorded,
                        const HeldFile* existing) {
    if (existing == nullptr) return true;
    FileIdentity made;
    if (!IdentityOfCreatedAs(recorded.CreatedAs, made)) return false;
    FileIdentity now;
    if (!existing->Identity(now)) Fail(entry);
    return made == now;
}

// Whether an earlier entry gives the file back: a created-file marker
// (CreatedEntryStands), or a backup that is there. One whose backup no
// update of the file makes (MatchBackupName) would be dropped by rollback: a
// fresh backup replaces it. An entry or backup that cannot be looked at
// fails the file.
bool Stands(const FileEntry& entry, const std::wstring& name, const FileEntry& recorded,
            const HeldFile* existing) {
    if (recorded.BackupPath == kCreatedFileMarker) {
        return CreatedEntryStands(entry, recorded, existing);
    }
    if (!IsBackupPath(recorded.BackupPath)) return false;
    switch (MatchBackupNameOfLong(name, recorded.BackupPath)) {
        case BackupNameMatch::Made:
            break;
        case BackupNameMatch::Foreign:
            return false;
        case BackupNameMatch::Unknown:
            Fail(entry);
    }
    if (GetFileAttributesW(recorded.BackupPath.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    if (!IsNotFound(GetLastError())) Fail(entry);
    return false;
}

// The entry the record holds for the file; nothing when it holds none. A
// record that cannot be read fails the file.
std::optional<FileEntry> EarlierEntry(const FileEntry& entry, const std::wstring& name,
                                      ProductRecord& record) {
    FileEntry recorded;
    switch (record.LookUp(name, recorded)) {
        case RecordLookup::Absent:
            return std::nullopt;
        case RecordLookup::Present:
            return recorded;
        case RecordLookup::Unreadable:
            break;
    }
    Fail(entry);
}

// A standing entry stays as it is, except that a set keeping its backups
// marks the backup kept.
void KeepStanding(FileEntry& entry, const std::wstring& name, const FileEntry& recorded,
                  ProductRecord& record) {
    const bool marksKept =
        entry.KeepBackup && !recorded.KeepBackup && IsBackupPath(recorded.BackupPath);
    if (marksKept) {
        FileEntry kept = recorded;
        kept.KeepBackup = true;
        if (!record.Write(name, RecordDataOf(kept))) Fail(entry);
    }
    entry.BackupPath = recorded.BackupPath;
    entry.BackupHolds = recorded.BackupHolds;
    entry.BorrowsBackup = recorded.BorrowsBackup;
    entry.LeadsTo = recorded.LeadsTo;
    entry.CreatedAs = recorded.CreatedAs;
}

// Whether an earlier entry stands for the file (kept as KeepStanding says):
// else its entry is to be made. `existing` is the file as it is now, held
// open, when it exists.
bool UseEarlierEntry(FileEntry& entry, const std::wstring& name, ProductRecord& record,
                     const HeldFile* existing) {
    const std::optional<FileEntry> recorded = EarlierEntry(entry, name, record);
    if (!recorded || !Stands(entry, name, *recorded, existing)) return false;
    KeepStanding(entry, name, *recorded, record);
    return true;
}

// Runs `steps`, which begin with the record lookup. That may have made the
// product key, which must not stay behind empty when the file fails.
template <typename Steps>
void DroppingEmptyRecordOnFailure(ProductRecord& record, Steps&& steps) {
    try {
        steps();
    } catch (const Exception&) {
        record.RemoveIfEmpty();
        throw;
    }
}

// The original's bytes in the new backup, then its last write time and
// attributes, as a copy by the system would give them (its alternate data
// streams are not kept: a text file's update reads and writes its main
// stream only). `holds` becomes the SHA-256 of those bytes: of the bytes the
// read kept, or of the original read once more through its handle, which no
// other process can write while the update holds it.
bool FillBackup(const OriginalFile& original, const FileHandle& backup, std::wstring& holds) {
    if (original.bytesKept) {
        const std::vector<unsigned char>& bytes = original.bytes;
        DWORD written = 0;
        if (!bytes.empty() && (!::WriteFile(backup.Get(), bytes.data(),
                                            static_cast<DWORD>(bytes.size()), &written, nullptr) ||
                               written != bytes.size())) {
            return false;
        }
        holds = DigestTextOf(bytes);
    } else {
        Sha256Digest digest{};
        if (!original.file.Rewind() || !CopyBytes(original.file.Handle(), backup.Get()) ||
            !original.file.Rewind() || !DigestOfFile(original.file.Handle(), digest)) {
            return false;
        }
        holds = Sha256Hex(digest);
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
// folder the file leads to (NewFile.h: one made elsewhere is deleted, and
// fails `entry` with 4119). No backup made fails `entry`; what a failed fill
// made goes.
FreshBackup MakeBackupOf(const OriginalFile& original, const std::wstring& path,
                         const FileEntry& entry) {
    for (int number = 0; number < kBackupNameCandidates; ++number) {
        std::wstring candidate = BackupNameOf(path, number);
        FileHandle file;
        const Creation made = CreateNewFile(
            candidate, BackupLeadsTo(original.file.FinalPath(), candidate), GENERIC_WRITE, file);
        if (made == Creation::NameTaken) continue;
        if (made == Creation::MadeElsewhere) Fail(entry, MessageNumber::BehindLink);
        if (made != Creation::Created) Fail(entry);
        bool filled = false;
        std::wstring holds;
        try {
            filled = FillBackup(original, file, holds);
        } catch (const Exception&) {
            // The digest could not be computed: a backup its entry cannot
            // vouch for is no backup, and the file is not written.
            DiscardNewFile(file);
            Fail(entry);
        } catch (...) {
            DiscardNewFile(file);
            throw;
        }
        if (!filled) {
            DiscardNewFile(file);
            Fail(entry);
        }
        return FreshBackup(std::move(candidate), std::move(file), std::move(holds));
    }
    Fail(entry);
}

// Whether the entry of a set that keeps its backups borrows the file's
// newest kept backup, which holds the original's bytes already
// (KeptBackupHolding), in place of a new one; recorded here. A record that
// cannot be written fails the file, as for a new backup.
bool BorrowKeptBackup(FileEntry& entry, const std::wstring& name, ProductRecord& record,
                      const OriginalFile& original) {
    if (!entry.KeepBackup || entry.NeedsOwnBackup) return false;
    std::wstring holds;
    std::wstring kept = KeptBackupHolding(name, original, holds);
    if (kept.empty()) return false;
    FileEntry borrowed = entry;
    borrowed.BackupPath = kept;
    borrowed.BackupHolds = holds;
    borrowed.BorrowsBackup = true;
    if (!record.Write(name, RecordDataOf(borrowed))) Fail(entry);
    entry.BackupPath.swap(kept);
    entry.BackupHolds.swap(holds);
    entry.BorrowsBackup = true;
    return true;
}

// Makes sure the record can give entry.Path back (CreateBackup), with the
// backup, when one is to be made, borrowed by `borrow` or else made by `make`
// at the file's long name `name` (a file reached through 8.3 aliases gets
// the backup named from its own name, as MatchBackupName expects).
template <typename Borrow, typename Make>
void BackUpWith(FileEntry& entry, const std::wstring& name, ProductRecord& record,
                const HeldFile* existing, Borrow&& borrow, Make&& make) {
    // The backup's folder is cut from the path's text: a path that depends on
    // the current directory or drive would put it somewhere else entirely.
    if (!IsFullyQualifiedPath(entry.Path)) Fail(entry);
    DroppingEmptyRecordOnFailure(record, [&] {
        if (UseEarlierEntry(entry, name, record, existing) || borrow(name)) return;
        FreshBackup backup = make(name);
        std::wstring backupPath = backup.Path();
        const std::wstring data = RecordDataOf(backupPath, entry.KeepBackup, entry.LeadsTo,
                                               std::wstring(), backup.Holds());
        // Without its record entry a backup is of no use to rollback, and a
        // file changed without one could not be given back: the owner deletes
        // it.
        if (!record.Write(name, data)) Fail(entry);
        entry.BackupHolds = backup.Holds();
        backup.Recorded();
        entry.BackupPath.swap(backupPath);
    });
}

// The long name of entry.Path, under which the record knows the file; a
// file whose name cannot be learnt must not be written.
std::wstring LongNameOf(const FileEntry& entry) {
    std::wstring name;
    if (!LongPathName(entry.Path, name)) Fail(entry);
    return name;
}

}  // namespace

void CreateBackup(FileEntry& entry, const std::wstring& name, ProductRecord& record,
                  const OriginalFile& original) {
    entry.LeadsTo = original.file.FinalPath();
    BackUpWith(
        entry, name, record, &original.file,
        [&](const std::wstring& path) { return BorrowKeptBackup(entry, path, record, original); },
        [&](const std::wstring& path) { return MakeBackupOf(original, path, entry); });
}

void CreateBackup(FileEntry& entry, const std::wstring& productCode, const std::wstring& given) {
    // Nothing is opened without a place its handle must lead to.
    std::wstring leadsTo = given;
    if (leadsTo.empty()) {
        const LinkCheck check = CheckForLinks(entry.Path, std::wstring(), leadsTo);
        if (check == LinkCheck::Link) Fail(entry, MessageNumber::BehindLink);
        if (check != LinkCheck::NoLink) Fail(entry);
    }
    // The file is opened only when a backup is to be made of it. The entry
    // keeps only the place its caller gave.
    entry.LeadsTo = given;
    if (!IsFullyQualifiedPath(entry.Path)) Fail(entry);
    ProductRecord record(productCode, ProductRecord::KeyUse::EachOperation);
    const auto borrowsNone = [](const std::wstring&) { return false; };
    BackUpWith(entry, LongNameOf(entry), record, nullptr, borrowsNone,
               [&](const std::wstring& path) {
                   HeldFile held;
                   if (held.Open(entry.Path, leadsTo) != HeldOpen::Held) Fail(entry);
                   const std::vector<unsigned char> none;
                   return MakeBackupOf(OriginalFile{held, none, false}, path, entry);
               });
}

std::vector<std::wstring> RecordedBackupPaths(ProductRecord& record) {
    std::vector<std::wstring> paths;
    for (FileEntry& recorded : record.ReadAllKeepingCopy()) {
        if (IsBackupPath(recorded.BackupPath)) paths.push_back(std::move(recorded.BackupPath));
    }
    return paths;
}

void RecordCreatedFile(FileEntry& entry, const std::wstring& name, ProductRecord& record) {
    DroppingEmptyRecordOnFailure(record, [&] {
        if (UseEarlierEntry(entry, name, record, nullptr)) return;
        if (!record.Write(name, RecordDataOf(kCreatedFileMarker, false, entry.LeadsTo))) {
            Fail(entry);
        }
        entry.BackupPath = kCreatedFileMarker;
    });
}

namespace {

bool WriteCreatedIdentity(FileEntry& entry, const std::wstring* name, ProductRecord& record,
                          const FileIdentity& made) {
    if (name == nullptr) return false;
    std::wstring createdAs = CreatedAsText(made);
    if (!record.Write(*name, RecordDataOf(kCreatedFileMarker, false, entry.LeadsTo, createdAs))) {
        return false;
    }
    entry.CreatedAs.swap(createdAs);
    return true;
}

// What RecordCreatedIdentity does, with a null `name` for one that could
// not be learnt: nothing is recorded then.
bool RecordIdentityOrDelete(FileEntry& entry, const std::wstring* name, ProductRecord& record,
                            const FileIdentity& made) {
    bool recorded = false;
    try {
        recorded = WriteCreatedIdentity(entry, name, record, made);
    } catch (...) {
        DeleteFileLeadingTo(entry.Path, entry.LeadsTo, &made);
        throw;
    }
    if (!recorded) DeleteFileLeadingTo(entry.Path, entry.LeadsTo, &made);
    return recorded;
}

}  // namespace

bool RecordCreatedIdentity(FileEntry& entry, const std::wstring& name, ProductRecord& record,
                           const FileIdentity& made) {
    return RecordIdentityOrDelete(entry, &name, record, made);
}

bool ForgetCreatedFile(const std::wstring& name, ProductRecord& record) {
    if (!record.Delete(name)) return false;
    // A record left empty goes, as it would had the entry never been made.
    record.RemoveIfEmpty();
    return true;
}

void CreateBackup(FileEntry& entry, const std::wstring& productCode, const OriginalFile& original) {
    if (!IsFullyQualifiedPath(entry.Path)) Fail(entry);
    ProductRecord record(productCode, ProductRecord::KeyUse::EachOperation);
    CreateBackup(entry, LongNameOf(entry), record, original);
}

void RecordCreatedFile(FileEntry& entry, const std::wstring& productCode) {
    ProductRecord record(productCode, ProductRecord::KeyUse::EachOperation);
    RecordCreatedFile(entry, LongNameOf(entry), record);
}

bool RecordCreatedIdentity(FileEntry& entry, const std::wstring& productCode,
                           const FileIdentity& made) {
    ProductRecord record(productCode, ProductRecord::KeyUse::EachOperation);
    std::wstring name;
    return RecordIdentityOrDelete(entry, LongPathName(entry.Path, name) ? &name : nullptr, record,
                                  made);
}

}  // namespace morvane
