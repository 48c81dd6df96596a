// A target for tests of the update pass: the installation's own (the disk
// and the registry), with the failures and what the pass tells of each file
// and set kept for the test; and helpers that build a manager's sets and
// rules.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/ContentRule.h"
#include "model/ReplaceRule.h"
#include "model/TxtManager.h"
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

inline FileSet& AddSet(TxtManager& manager, const std::wstring& key, const std::wstring& directory,
                       const std::wstring& fileName, std::int32_t options = 1) {
    FileSet set;
    set.Key = key;
    set.Directory = directory;
    set.FileName = fileName;
    set.Options = options;
    manager.FileSets.Add(std::move(set));
    return *manager.FileSets.Find(key);
}

inline const ReplaceRule* AddReplace(TxtManager& manager, FileSet& set, std::int32_t order,
                                     std::int32_t options, const wchar_t* find,
                                     const wchar_t* replace) {
    auto rule = std::make_unique<ReplaceRule>(set.Key, options, order, find, replace);
    const ReplaceRule* added = rule.get();
    set.Rules.push_back(added);
    manager.Rules.push_back(std::move(rule));
    return added;
}

inline void AddContent(TxtManager& manager, FileSet& set, std::int32_t order, std::int32_t options,
                       const wchar_t* text, std::int32_t encoding = 0) {
    auto rule = std::make_unique<ContentRule>(set.Key, options, order, text, encoding);
    set.Rules.push_back(rule.get());
    manager.Rules.push_back(std::move(rule));
}

}  // namespace morvane::test
