// The target of an installation's update pass: the disk and the registry.
#include "backup/Backups.h"
#include "actiondata/ActionDataSchema.h"
#include "errors/ErrorReport.h"
#include "errors/InstallerReporter.h"
#include "errors/LogLines.h"
#include "installer/ProgressMessages.h"
#include "textfile/TextEncoding.h"
#include "textfile/TextFileWriter.h"
#include "update/UpdateTarget.h"

namespace morvane {
namespace {

// The log line of a file the pass dealt with; empty for a file whose text
// stayed as it was (the set's counts tell those) and for a failed one (its
// error tells it).
std::wstring FileLine(const FileSet& set, const FileEntry& entry, const FileReport& report) {
    const std::wstring encoding = EncodingName(report.encoding.value_or(TextEncoding::Ansi));
    switch (report.outcome) {
        case FileOutcome::Changed:
            return LogLine::Changed(set.Key, entry.Path, encoding);
        case FileOutcome::Created:
            return LogLine::Created(set.Key, entry.Path, encoding);
        case FileOutcome::AppendedTo:
            return LogLine::AppendedTo(set.Key, entry.Path, encoding);
        case FileOutcome::NotText:
            return LogLine::NotText(set.Key, entry.Path);
        case FileOutcome::Unchanged:
        case FileOutcome::Failed:
            break;
    }
    return std::wstring();
}

class Disk final : public UpdateTarget {
  public:
    std::vector<std::wstring> RecordedBackups(const std::wstring& productCode) override {
        return RecordedBackupPaths(productCode);
    }
    void BackUp(FileEntry& entry, const std::wstring& productCode,
                const OriginalFile& original) override {
        CreateBackup(entry, productCode, original);
    }
    void RecordCreated(FileEntry& entry, const std::wstring& productCode) override {
        RecordCreatedFile(entry, productCode);
    }
    bool Write(const FileEntry& entry, const TextSource& text, TextEncoding encoding,
               const WriteMode& mode, WriteFailure& failure) override {
        return WriteTextFile(entry.Path, text, encoding, mode, failure);
    }
    bool RecordCreatedIdentity(FileEntry& entry, const std::wstring& productCode,
                               const FileIdentity& made) override {
        return morvane::RecordCreatedIdentity(entry, productCode, made);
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
    void LeaveWithoutRollback(const std::wstring& productCode, MSIHANDLE install) override {
        InstallerReporter reporter(install);
        NameEntriesLeft(productCode, reporter);
    }
    void Report(const Exception& failure, MSIHANDLE install) override {
        ReportException(failure, install);
    }
    void FileBegins(const FileSet& set, const FileEntry& entry, MSIHANDLE install) override {
        (void)set;
        ShowActionData(install, entry.Path);
    }
    void Advanced(int ticks, MSIHANDLE install) override {
        if (ticks > 0) AdvanceProgress(install, ticks);
    }
    void FileDone(const FileSet& set, const FileEntry& entry, const FileReport& report,
                  MSIHANDLE install) override {
        const std::wstring line = FileLine(set, entry, report);
        if (!line.empty()) LogInfo(install, line);
    }
    // A rule with MustMatch that matched nothing has its error (4123)
    // already; the others get a line.
    void SetDone(const FileSet& set, const SetReport& report, MSIHANDLE install) override {
        for (const ReplaceRule* rule : report.RulesThatMatchedNothing()) {
            if ((rule->Options & RuleOption::MustMatch) != 0) continue;
            LogInfo(install, LogLine::RuleMatchedNothing(set.Key, rule->Order));
        }
        LogInfo(install, LogLine::SetDone(set.Key, report));
    }
};

}  // namespace

UpdateTarget& DiskTarget() {
    static Disk disk;
    return disk;
}

}  // namespace morvane
