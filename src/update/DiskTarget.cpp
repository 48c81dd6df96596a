#include "update/DiskTarget.h"

#include "backup/Backups.h"

namespace morvane {

std::vector<std::wstring> DiskTarget::RecordedBackups() { return RecordedBackupPaths(record_); }

void DiskTarget::BackUp(FileEntry& entry, const OriginalFile& original) {
    CreateBackup(entry, record_, original);
}

void DiskTarget::RecordCreated(FileEntry& entry) { RecordCreatedFile(entry, record_); }

bool DiskTarget::Write(const FileEntry& entry, const TextSource& text, TextEncoding encoding,
                       const WriteMode& mode, WriteFailure& failure) {
    return WriteTextFile(entry.Path, text, encoding, mode, failure);
}

bool DiskTarget::RecordCreatedIdentity(FileEntry& entry, const FileIdentity& made) {
    return morvane::RecordCreatedIdentity(entry, record_, made);
}

bool DiskTarget::ForgetCreated(const FileEntry& entry) { return ForgetCreatedFile(entry, record_); }

void DiskTarget::Restore(const FileEntry& entry, Reporter& reporter) {
    RestoreFile(entry, record_, reporter);
}

void DiskTarget::FinishWithoutRollback(Reporter& reporter) { Commit(record_, reporter); }

void DiskTarget::LeaveWithoutRollback(Reporter& reporter) { NameEntriesLeft(record_, reporter); }

bool DiskTarget::KeptGiveBack(const std::wstring& path, GiveBackEntry& entry) {
    return store_.LookUpStaged(path, entry) || store_.LookUp(path, entry);
}

bool DiskTarget::StageGiveBack(const GiveBackEntry& entry) { return store_.Stage(entry); }

}  // namespace morvane
