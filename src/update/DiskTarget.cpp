#include "update/DiskTarget.h"

#include "backup/Backups.h"

namespace morvane {

std::vector<std::wstring> DiskTarget::RecordedBackups() { return RecordedBackupPaths(record_); }

void DiskTarget::BackUp(FileEntry& entry, const std::wstring& name, const OriginalFile& original) {
    CreateBackup(entry, name, record_, original);
}

void DiskTarget::RecordCreated(FileEntry& entry, const std::wstring& name) {
    RecordCreatedFile(entry, name, record_);
}

bool DiskTarget::Write(const FileEntry& entry, const TextSource& text, TextEncoding encoding,
                       const WriteMode& mode, WriteFailure& failure) {
    return WriteTextFile(entry.Path, text, encoding, mode, failure);
}

bool DiskTarget::RecordCreatedIdentity(FileEntry& entry, const std::wstring& name,
                                       const FileIdentity& made) {
    return morvane::RecordCreatedIdentity(entry, name, record_, made);
}

bool DiskTarget::ForgetCreated(const FileEntry&, const std::wstring& name) {
    return ForgetCreatedFile(name, record_);
}

void DiskTarget::Restore(const FileEntry& entry, const std::wstring& name, Reporter& reporter) {
    RestoreFile(entry, name, record_, reporter);
}

void DiskTarget::FinishWithoutRollback(Reporter& reporter) { Commit(record_, reporter); }

void DiskTarget::LeaveWithoutRollback(Reporter& reporter) { NameEntriesLeft(record_, reporter); }

bool DiskTarget::KeptGiveBack(const std::wstring& path, GiveBackEntry& entry) {
    return store_.LookUpStaged(path, entry) || store_.LookUp(path, entry);
}

bool DiskTarget::StageGiveBack(const GiveBackEntry& entry) { return store_.Stage(entry); }

}  // namespace morvane
