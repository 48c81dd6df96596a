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
                 Reporter& reporter) override {
        disk_.Restore(entry, productCode, reporter);
    }
    void FinishWithoutRollback(const std::wstring& productCode, Reporter& reporter) override {
        disk_.FinishWithoutRollback(productCode, reporter);
    }
    void LeaveWithoutRollback(const std::wstring& productCode, Reporter& reporter) override {
        disk_.LeaveWithoutRollback(productCode, reporter);
    }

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
    DiskTarget disk_;
};

}  // namespace morvane::test
