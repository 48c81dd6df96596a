// Where code that must not depend on the installer sends what it could not
// do. The backups report through one; the exports hand them one that writes
// to the installer (InstallerReporter), and tests one that keeps the reports.
#pragma once

#include <string>

#include "errors/Exception.h"

namespace morvane {

class Reporter {
  public:
    virtual ~Reporter() = default;

    // Delivers `failure`. Reporting never changes the caller's result.
    virtual void Report(const Exception& failure) = 0;
    // Tells what was done (a line of LogLines.h), for the log. Nothing by
    // default.
    virtual void Inform(const std::wstring& line) { (void)line; }
};

}  // namespace morvane
