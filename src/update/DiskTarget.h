// The installation's target of the update pass: backups beside the files and
// the product's record in the registry (Backups.h), texts written in their
// encodings (TextFileWriter.h). It works on the record and the give-back
// store its maker opened for the pass, and holds no state of its own.
#pragma once

#include "backup/BackupStore.h"
#include "backup/GiveBackStore.h"
#include "update/UpdateTarget.h"

namespace morvane {

class DiskTarget final : public UpdateTarget {
  public:
    DiskTarget(ProductRecord& record, GiveBackStore& store) : record_(record), store_(store) {}

    std::vector<std::wstring> RecordedBackups() override;
    void BackUp(FileEntry& entry, const std::wstring& name, const OriginalFile& original) override;
    void RecordCreated(FileEntry& entry, const std::wstring& name) override;
    bool Write(const FileEntry& entry, const TextSource& text, TextEncoding encoding,
               const WriteMode& mode, WriteFailure& failure) override;
    bool RecordCreatedIdentity(FileEntry& entry, const std::wstring& name,
                               const FileIdentity& made) override;
    bool ForgetCreated(const FileEntry& entry, const std::wstring& name) override;
    void Restore(const FileEntry& entry, const std::wstring& name, Reporter& reporter) override;
    void FinishWithoutRollback(Reporter& reporter) override;
    void LeaveWithoutRollback(Reporter& reporter) override;
    bool KeptGiveBack(const std::wstring& path, GiveBackEntry& entry) override;
    bool StageGiveBack(const GiveBackEntry& entry) override;

  private:
    ProductRecord& record_;
    GiveBackStore& store_;
};

}  // namespace morvane
