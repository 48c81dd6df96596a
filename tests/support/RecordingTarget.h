// A target and observer for tests of the update pass: the installation's own
// target (the disk and the registry), with every failure and line the pass
// tells, and what it tells of each file and set, kept for the test.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "backup/FileEntry.h"
#include "model/FileSet.h"
#include "update/DiskTarget.h"
#include "update/PassObserver.h"
#include "update/PassReport.h"

namespace morvane::test {

class RecordingTarget final : public UpdateTarget, public PassObserver {
  public:
    // The record of `productCode`, opened for each operation as a caller
    // without a pass of its own would, so that a test may look at the record
    // and remove it while the target lives.
    explicit RecordingTarget(const std::wstring& productCode)
        : record_(productCode, ProductRecord::KeyUse::EachOperation),
          store_(productCode),
          disk_(record_, store_) {}

    std::vector<std::wstring> RecordedBackups() override { return disk_.RecordedBackups(); }
    void BackUp(FileEntry& entry, const std::wstring& name, const OriginalFile& original) override {
        disk_.BackUp(entry, name, original);
    }
    void RecordCreated(FileEntry& entry, const std::wstring& name) override {
        disk_.RecordCreated(entry, name);
    }
    bool Write(const FileEntry& entry, const TextSource& text, TextEncoding encoding,
               const WriteMode& mode, WriteFailure& failure) override {
        return disk_.Write(entry, text, encoding, mode, failure);
    }
    bool RecordCreatedIdentity(FileEntry& entry, const std::wstring& name,
                               const FileIdentity& made) override {
        return disk_.RecordCreatedIdentity(entry, name, made);
    }
    bool ForgetCreated(const FileEntry& entry, const std::wstring& name) override {
        return disk_.ForgetCreated(entry, name);
    }
    void Restore(const FileEntry& entry, const std::wstring& name, Reporter& reporter) override {
        disk_.Restore(entry, name, reporter);
    }
    void FinishWithoutRollback(Reporter& reporter) override {
        disk_.FinishWithoutRollback(reporter);
    }
    void LeaveWithoutRollback(Reporter& reporter) override { disk_.LeaveWithoutRollback(reporter); }

    void Report(const Exception& failure) override { failures.push_back(failure); }
    void Inform(const std::wstring& line) override { lines.push_back(line); }
    void FileDone(const FileSet&, const FileEntry& entry, const FileReport& report) override {
        files[entry.Path] = report;
    }
    void SetDone(const FileSet& set, const SetReport& report) override { sets[set.Key] = report; }

    std::map<std::wstring, FileReport> files;
    std::map<std::wstring, SetReport> sets;
    std::vector<Exception> failures;
    std::vector<std::wstring> lines;

  private:
    ProductRecord record_;
    GiveBackStore store_;
    DiskTarget disk_;
};

}  // namespace morvane::test
