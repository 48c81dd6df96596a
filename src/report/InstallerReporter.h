// The reporter of an installer session: each report goes to the installer as
// ReportException delivers it (the log during a script action, else a message
// box), a second time when the first delivery fails. One that still does not
// go out is named in the next line that does (Inform). Handle 0 drops every
// report.
#pragma once

#include "errors/Reporter.h"
#include "installer/MsiApi.h"

namespace morvane {

class InstallerReporter final : public Reporter {
  public:
    explicit InstallerReporter(MSIHANDLE install) : install_(install) {}

    void Report(const Exception& failure) override;
    // The line goes to the installer's log as an information message, after
    // the lines that name the reports not delivered so far.
    void Inform(const std::wstring& line) override;

    // Delivers `failure`, a second time when the first delivery fails; false
    // when neither went out. Names nothing: the caller says it elsewhere.
    bool Deliver(const Exception& failure);

  private:
    const MSIHANDLE install_;
    // LogLine::ErrorNotDelivered of each report that did not go out, for
    // the next line that does.
    std::wstring undelivered_;
};

}  // namespace morvane
