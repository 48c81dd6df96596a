#include "update/DiskTarget.h"

#include "backup/Backups.h"
#include "backup/GiveBackStore.h"

namespace morvane {

std::vector<std::wstring> DiskTarget::RecordedBackups(const std::wstring& productCode) {
    return RecordedBackupPaths(productCode);
}

void DiskTarget::BackUp(FileEntry& entry, const std::wstring& productCode,
                        const OriginalFile& original) {
    CreateBackup(entry, productCode, original);
}

void DiskTarget::RecordCreated(FileEntry& entry, const std::wstring& productCode) {
    RecordCreatedFile(entry, productCode);
}

bool DiskTarget::Write(const FileEntry& entry, const TextSource& text, TextEncoding encoding,
                       const WriteMode& mode, WriteFailure& failure) {
    return WriteTextFile(entry.Path, text, encoding, mode, failure);
}

bool DiskTarget::RecordCreatedIdentity(FileEntry& entry, const std::wstring& productCode,
                                       const FileIdentity& made) {
    return morvane::RecordCreatedIdentity(entry, productCode, made);
}

bool DiskTarget::ForgetCreated(const FileEntry& entry, const std::wstring& productCode) {
    return ForgetCreatedFile(entry, productCode);
}

void DiskTarget::Restore(const FileEntry& entry, const std::wstring& productCode,
                         Reporter& reporter) {
    RestoreFile(entry, productCode, reporter);
}

void DiskTarget::FinishWithoutRollback(const std::wstring& productCode, Reporter& reporter) {
    Commit(productCode, reporter);
}

void DiskTarget::LeaveWithoutRollback(const std::wstring& productCode, Reporter& reporter) {
    NameEntriesLeft(productCode, reporter);
}

bool DiskTarget::CommittedGiveBack(const std::wstring& path, const std::wstring& productCode,
                                   GiveBackEntry& entry) {
    return LookUpGiveBackEntry(path, productCode, entry);
}

bool DiskTarget::StageGiveBack(const GiveBackEntry& entry, const std::wstring& productCode) {
    return StageGiveBackEntry(entry, productCode);
}

}  // namespace morvane
