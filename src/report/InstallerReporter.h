// The reporter of an installer session: each report goes to the installer as
// ReportException delivers it (the log during a script action, else a message
// box). Handle 0 drops every report.
#pragma once

#include "errors/Reporter.h"
#include "installer/MsiApi.h"

namespace morvane {

class InstallerReporter final : public Reporter {
  public:
    explicit InstallerReporter(MSIHANDLE install) : install_(install) {}

    void Report(const Exception& failure) override;
    // The line goes to the installer's log as an information message.
    void Inform(const std::wstring& line) override;

  private:
    const MSIHANDLE install_;
};

}  // namespace morvane
