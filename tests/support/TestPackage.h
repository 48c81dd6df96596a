// The installer tests' package (tests/installer/package): under Wine a real
// package that the build makes with msibuild, opened by the real installer;
// natively a stand-in session and database filled from the same IDT files.
// Either way the tests see the same properties and tables.
#pragma once

#include "installer/MsiApi.h"

#include <cstddef>
#include <string>

namespace morvane::test {

// An installer session of the package, as a custom action gets it. Closed
// when destroyed.
class PackageSession {
  public:
    // With `logged`, what the installer writes to the installation log is
    // kept for LoggedText.
    explicit PackageSession(bool logged = false);
    ~PackageSession();
    PackageSession(const PackageSession&) = delete;
    PackageSession& operator=(const PackageSession&) = delete;
    MSIHANDLE Get() const { return handle_; }
    // Closes the session now.
    void Close();
    // Closes the session and gives the lines of error, warning and
    // information messages it logged, each ending in "\n" (under Wine the
    // installer's log file, natively the texts of the stand-in's log).
    std::string LoggedText();

  private:
    MSIHANDLE handle_ = 0;
    bool logged_ = false;
};

// The package's database opened read-only, as a database handle. Closed when
// destroyed.
class PackageDatabase {
  public:
    PackageDatabase();
    ~PackageDatabase();
    PackageDatabase(const PackageDatabase&) = delete;
    PackageDatabase& operator=(const PackageDatabase&) = delete;
    MSIHANDLE Get() const { return handle_; }
    void Close();

  private:
    MSIHANDLE handle_ = 0;
};

// Installer handles of this thread still open, sessions not counted. Call
// after closing every session and database: on Windows it closes what is left
// (MsiCloseAllHandles), so a leak shows once.
std::size_t LeakedHandles();

}  // namespace morvane::test
