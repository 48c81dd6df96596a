// The update pass's target in a preview. The pass runs over the preview's
// own copies of the files (a folder of the tool's), so the files it writes
// are those copies; everything else an installation does to the machine,
// backups and the backup record, is only noted. The target keeps, for each
// file, its text before the pass and what the pass made of it, and every
// failure the pass reported.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "errors/Exception.h"
#include "update/PassObserver.h"
#include "update/UpdateTarget.h"

namespace morvane::tool {

// One file the pass dealt with, as it told the target.
struct PreviewFileReport {
    std::wstring path;  // the copy's path
    // Its outcome, its encoding, and the matches of each replace rule that
    // ran on it (the rules are the pass's manager's).
    FileReport report;
};

// What the pass told of a set: each of its files, and its replace rules'
// matches over them.
struct PreviewSetReport {
    std::vector<PreviewFileReport> files;  // in the order the pass dealt with them
    SetReport totals;
};

// One file the pass wrote.
struct PreviewChange {
    bool created = false;  // it did not exist before the pass
    std::wstring before;   // its text before the pass (empty when created)
    TextEncoding beforeEncoding = TextEncoding::Ansi;
    std::wstring after;  // its text after the pass
    TextEncoding encoding = TextEncoding::Ansi;
};

// Both what the pass does (to the copies) and what it hears of it.
class PreviewTarget final : public UpdateTarget, public PassObserver {
  public:
    // A preview makes no backup on disk and reads no record: none to leave
    // alone.
    std::vector<std::wstring> RecordedBackups() override { return {}; }
    void BackUp(FileEntry& entry, const std::wstring& name, const OriginalFile& original) override;
    void RecordCreated(FileEntry& entry, const std::wstring& name) override;
    bool Write(const FileEntry& entry, const TextSource& text, TextEncoding encoding,
               const WriteMode& mode, WriteFailure& failure) override;
    bool ForgetCreated(const FileEntry& entry, const std::wstring& name) override;
    void Restore(const FileEntry& entry, const std::wstring& name, Reporter& reporter) override;
    void FinishWithoutRollback(Reporter& reporter) override;
    void Report(const Exception& failure) override;
    void FileDone(const FileSet& set, const FileEntry& entry, const FileReport& report) override;
    void SetDone(const FileSet& set, const SetReport& report) override;

    // The files the pass wrote and that were not restored, by path.
    const std::map<std::wstring, PreviewChange>& Changes() const { return changes_; }
    // What the pass reported, in order.
    const std::vector<Exception>& Failures() const { return failures_; }
    // Whether the pass would have dropped the backups and the record itself
    // (rollback disabled).
    bool FinishedWithoutRollback() const { return finished_; }
    // What the pass told of each set it ran, by Key; valid while the
    // pass's manager lives (the reports point at its rules).
    const std::map<std::wstring, PreviewSetReport>& SetReports() const { return sets_; }

  private:
    // A file as one update found it, before its first write.
    struct Snapshot {
        bool existed = false;
        std::wstring text;
        TextEncoding encoding = TextEncoding::Ansi;
    };

    std::map<std::wstring, PreviewChange> changes_;
    std::map<std::wstring, Snapshot> snapshots_;
    std::vector<Exception> failures_;
    std::map<std::wstring, PreviewSetReport> sets_;
    bool finished_ = false;
};

}  // namespace morvane::tool
