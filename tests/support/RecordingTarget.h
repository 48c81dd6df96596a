// A target for tests of the update pass: the installation's own (the disk
// and the registry), with the failures and what the pass tells of each file
// and set kept for the test.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "model/FileEntry.h"
#include "model/FileSet.h"
#include "update/PassReport.h"
#include "update/UpdateTarget.h"

namespace morvane::test {

// The installation's target, with what the pass tells kept for the test.
class RecordingTarget final : public UpdateTarget {
  public:
    std::vector<std::wstring> RecordedBackups(const std::wstring& productCode) override {
        return disk_.RecordedBackups(productCode);
    }
    void BackUp(FileEntry& entry, const std::wstring& productCode,
                const OriginalFile& original) override {
        disk_.BackUp(entry, productCode, original);
    }
    void RecordCreated(FileEntry& entry, const std::wstring& productCode) override {
        disk_.RecordCreated(entry, productCode);
    }
    bool Write(const FileEntry& entry, const TextSource& text, TextEncoding encoding,
               const WriteMode& mode, WriteFailure& failure) override {
        return disk_.Write(entry, text, encoding, mode, failure);
    }
    bool RecordCreatedIdentity(FileEntry& entry, const std::wstring& productCode,
                               const FileIdentity& made) override {
        return disk_.RecordCreatedIdentity(entry, productCode, made);
    }
    bool ForgetCreated(const FileEntry& entry, const std::wstring& productCode) override {
        return disk_.ForgetCreated(entry, productCode);
    }
    void Restore(const FileEntry& entry, const std::wstring& productCode,
                 MSIHANDLE install) override {
        disk_.Restore(entry, productCode, install);
    }
    void FinishWithoutRollback(const std::wstring& productCode, MSIHANDLE install) override {
        disk_.FinishWithoutRollback(productCode, install);
    }
    void Report(const Exception& failure, MSIHANDLE) override { failures.push_back(failure); }
    void FileDone(const FileSet&, const FileEntry& entry, const FileReport& report,
                  MSIHANDLE) override {
        files[entry.Path] = report;
    }
    void SetDone(const FileSet& set, const SetReport& report, MSIHANDLE) override {
        sets[set.Key] = report;
    }

    std::map<std::wstring, FileReport> files;
    std::map<std::wstring, SetReport> sets;
    std::vector<Exception> failures;

  private:
    UpdateTarget& disk_ = DiskTarget();
};

}  // namespace morvane::test
