// The reporter of an installer session. Handle 0 drops every report.
#pragma once

#include "errors/Reporter.h"
#include "installer/MsiApi.h"

namespace morvane {

class InstallerReporter final : public Reporter {
  public:
    // How a failure reaches the user.
    enum class Delivery {
        // As ReportException delivers it: the log during a script action,
        // else a message box.
        AsTheActionRuns,
        // Always as the installer's own message (LogException): it logs it
        // and shows it as its user interface level says, where a message box
        // of our own would stop a silent installation.
        ThroughTheInstaller,
    };

    explicit InstallerReporter(MSIHANDLE install, Delivery delivery = Delivery::AsTheActionRuns)
        : install_(install), delivery_(delivery) {}

    void Report(const Exception& failure) override;
    // The line goes to the installer's log as an information message.
    void Inform(const std::wstring& line) override;

  private:
    const MSIHANDLE install_;
    const Delivery delivery_;
};

}  // namespace morvane
