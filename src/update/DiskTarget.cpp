// The target of an installation's update pass: the disk and the registry.
#include "backup/Backups.h"
#include "errors/ErrorReport.h"
#include "errors/InstallerReporter.h"
#include "textfile/TextFileWriter.h"
#include "update/UpdateTarget.h"

namespace morvane {
namespace {

class Disk final : public UpdateTarget {
  public:
    std::vector<std::wstring> RecordedBackups(const std::wstring& productCode) override {
        return RecordedBackupPaths(productCode);
    }
    bool BackUp(FileEntry& entry, const std::wstring& productCode, const OriginalFile& original,
                WriteFailure& failure) override {
        return CreateBackup(entry, productCode, original, &failure.ledElsewhere);
    }
    bool RecordCreated(FileEntry& entry, const std::wstring& productCode) override {
        return RecordCreatedFile(entry, productCode);
    }
    bool Write(const FileEntry& entry, const TextSource& text, TextEncoding encoding,
               const WriteMode& mode, WriteFailure& failure) override {
        return WriteTextFile(entry.Path, text, encoding, mode, failure);
    }
    bool ForgetCreated(const FileEntry& entry, const std::wstring& productCode) override {
        return ForgetCreatedFile(entry, productCode);
    }
    void Restore(const FileEntry& entry, const std::wstring& productCode,
                 MSIHANDLE install) override {
        InstallerReporter reporter(install);
        RestoreFile(entry, productCode, reporter);
    }
    void FinishWithoutRollback(const std::wstring& productCode, MSIHANDLE install) override {
        InstallerReporter reporter(install);
        Commit(productCode, reporter);
    }
    void Report(const Exception& failure, MSIHANDLE install) override {
        ReportException(failure, install);
    }
};

}  // namespace

UpdateTarget& DiskTarget() {
    static Disk disk;
    return disk;
}

}  // namespace morvane
