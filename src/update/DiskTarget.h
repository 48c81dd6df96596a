// The installation's target of the update pass: backups beside the files and
// the product's record in the registry (Backups.h), texts written in their
// encodings (TextFileWriter.h). It holds no state.
#pragma once

#include "update/UpdateTarget.h"

namespace morvane {

class DiskTarget final : public UpdateTarget {
  public:
    std::vector<std::wstring> RecordedBackups(const std::wstring& productCode) override;
    void BackUp(FileEntry& entry, const std::wstring& productCode,
                const OriginalFile& original) override;
    void RecordCreated(FileEntry& entry, const std::wstring& productCode) override;
    bool Write(const FileEntry& entry, const TextSource& text, TextEncoding encoding,
               const WriteMode& mode, WriteFailure& failure) override;
    bool RecordCreatedIdentity(FileEntry& entry, const std::wstring& productCode,
                               const FileIdentity& made) override;
    bool ForgetCreated(const FileEntry& entry, const std::wstring& productCode) override;
    void Restore(const FileEntry& entry, const std::wstring& productCode,
                 Reporter& reporter) override;
    void FinishWithoutRollback(const std::wstring& productCode, Reporter& reporter) override;
    void LeaveWithoutRollback(const std::wstring& productCode, Reporter& reporter) override;
    bool CommittedGiveBack(const std::wstring& path, const std::wstring& productCode,
                           GiveBackEntry& entry) override;
    bool StageGiveBack(const GiveBackEntry& entry, const std::wstring& productCode) override;
};

}  // namespace morvane
