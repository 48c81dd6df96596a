// The update pass's observer in an installation: the file the pass is at as
// the action's data, its progress as ticks of the progress bar, a log line
// for each file it changed, created or left alone as no text and for each
// set, and every failure as InstallerReporter delivers it. The messages go
// at the pace PassMessages.h keeps: the lines gathered, and sent before each
// failure, so that the log keeps their order. One for each pass. Handle 0
// drops everything.
#pragma once

#include "actions/PassMessages.h"
#include "report/InstallerReporter.h"
#include "installer/MsiApi.h"
#include "update/PassObserver.h"

namespace morvane {

class InstallerObserver final : public PassObserver {
  public:
    explicit InstallerObserver(MSIHANDLE install) : reporter_(install), messages_(install) {}

    void Report(const Exception& failure) override;
    void Inform(const std::wstring& line) override { messages_.Line(line); }
    void FileBegins(const FileSet& set, const FileEntry& entry) override;
    void Advanced(int ticks) override;
    void FileDone(const FileSet& set, const FileEntry& entry, const FileReport& report) override;
    // A rule with MustMatch that matched nothing has its error (RuleMatchedNothing)
    // already; the others get a line.
    void SetDone(const FileSet& set, const SetReport& report) override;
    bool CancelAsked() override { return messages_.CancelAsked(); }
    void StoppedByCancel(const FileSet& set, const FileEntry& next) override;
    void PassEnds() override { messages_.SendAll(); }

  private:
    InstallerReporter reporter_;
    PassMessages messages_;
};

}  // namespace morvane
