#include "actions/InstallerObserver.h"

#include "actiondata/ActionDataSchema.h"
#include "errors/LogLines.h"
#include "report/ErrorReport.h"
#include "textfile/TextEncoding.h"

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

}  // namespace

void InstallerObserver::Report(const Exception& failure) {
    messages_.SendLines();
    // One that does not go out, sent twice, is named among the lines that go
    // out next: the set's counts line, or the pass's last.
    if (!reporter_.Deliver(failure)) {
        messages_.Line(LogLine::ErrorNotDelivered(SubjectOf(failure)));
    }
}

void InstallerObserver::FileBegins(const FileSet& set, const FileEntry& entry) {
    (void)set;
    messages_.FileBegins(entry.Path);
}

void InstallerObserver::Advanced(int ticks) { messages_.Advanced(ticks); }

void InstallerObserver::FileDone(const FileSet& set, const FileEntry& entry,
                                 const FileReport& report) {
    const std::wstring line = FileLine(set, entry, report);
    if (!line.empty()) Inform(line);
    const bool written =
        report.outcome == FileOutcome::Changed || report.outcome == FileOutcome::AppendedTo;
    if (written && entry.BorrowsBackup) {
        Inform(LogLine::BackupBorrowed(set.Key, entry.Path, entry.BackupPath));
    }
}

void InstallerObserver::SetDone(const FileSet& set, const SetReport& report) {
    for (const ReplaceRule* rule : report.RulesThatMatchedNothing()) {
        if ((rule->Options & RuleOption::MustMatch) != 0) continue;
        Inform(LogLine::RuleMatchedNothing(set.Key, rule->Order));
    }
    Inform(LogLine::SetDone(set.Key, report));
    messages_.SetEnds();
}

void InstallerObserver::StoppedByCancel(const FileSet& set, const FileEntry& next) {
    Inform(LogLine::StoppedByCancel(set.Key, next.Path));
}

}  // namespace morvane
