// The update pass's observer in an installation: the file the pass is at as
// the action's data, its progress as ticks of the progress bar, a log line
// for each file it changed, created or left alone as no text and for each
// set, and every failure and information line as InstallerReporter delivers
// them. Handle 0 drops everything.
#pragma once

#include "errors/InstallerReporter.h"
#include "installer/MsiApi.h"
#include "update/PassObserver.h"

namespace morvane {

class InstallerObserver final : public PassObserver {
  public:
    explicit InstallerObserver(MSIHANDLE install) : install_(install), reporter_(install) {}

    void Report(const Exception& failure) override { reporter_.Report(failure); }
    void Inform(const std::wstring& line) override { reporter_.Inform(line); }
    void FileBegins(const FileSet& set, const FileEntry& entry) override;
    void Advanced(int ticks) override;
    void FileDone(const FileSet& set, const FileEntry& entry, const FileReport& report) override;
    // A rule with MustMatch that matched nothing has its error (4123)
    // already; the others get a line.
    void SetDone(const FileSet& set, const SetReport& report) override;

  private:
    const MSIHANDLE install_;
    InstallerReporter reporter_;
};

}  // namespace morvane
