// Where code that must not depend on the installer sends what it could not
// do and what it did. The update pass, rollback and commit are each given
// one when they begin and say everything through it: the exports hand them
// one that writes to the installer (InstallerReporter, or the pass's
// InstallerObserver), a preview and the tests one that keeps the reports.
//
// How a failure travels inside the engine (src/update, src/backup): always
// as an Exception, an Error table number with its fields (FileFailure for
// one about a file). The message form is only for what has no number: a COM
// error's own text, or work that stopped at something raised, such as
// running out of memory (CaughtFailure). A failure of a step that owns a
// file (one file's update) is raised to that step, which reports it once and
// answers with its own failure value; where the work goes on past a failure
// (rollback and commit, entry by entry), it is handed to the Reporter where
// it is found. Bools and enums tell only
// outcomes that are not failures: a file left alone, a lookup that found
// nothing, an entry given back or left to the next restart. Below the
// engine, the wrappers of the platform (filesystem, registry, the record
// store) answer as the system's calls do, and the engine code that calls
// them turns a failure into an Exception naming the file at once.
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
