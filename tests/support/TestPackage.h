// Installer packages for tests. A test folder's package lives in its
// package/ subfolder as IDT files (and, for a package with components and
// directories, a product.wxs). The Windows build makes a real package from it
// (make-test-package.sh) that the real installer opens; the native build loads
// the same IDT files into a stand-in session or database. Either way the tests
// see the same properties and tables. A folder's CMakeLists.txt asks for its
// package with morvane_test_package().
#pragma once

#include "installer/MsiApi.h"
#include "installer/MsiHandle.h"

#include <cstddef>
#include <string>

namespace morvane::test {

struct TestPackage {
    std::string folder;   // host path of the folder of IDT files
    std::string package;  // host path of the package the Windows build makes
};

#if defined(MORVANE_TEST_PACKAGE_DIR) && defined(MORVANE_TEST_PACKAGE)
// The package of the test folder this file is compiled for.
inline TestPackage ThisFolderPackage() { return {MORVANE_TEST_PACKAGE_DIR, MORVANE_TEST_PACKAGE}; }
#endif

// An installer session of the package, as an immediate custom action gets it
// (its properties those of the Property table). Get() is 0 when it cannot be
// opened, which is a test failure. Closed when destroyed.
class PackageSession {
  public:
    // With `logged`, what the installer writes to the installation log is
    // kept for LoggedText.
    explicit PackageSession(const TestPackage& package, bool logged = false);
    ~PackageSession() { Close(); }
    PackageSession(PackageSession&& other) noexcept;
    PackageSession& operator=(PackageSession&& other) noexcept;
    MSIHANDLE Get() const { return handle_.Get(); }
    // Closes the session now.
    void Close();
    // Closes the session and gives the lines of error, warning and
    // information messages it logged, each ending in "\n" (under Wine the
    // installer's log file, natively the texts of the stand-in's log).
    std::string LoggedText();

  private:
    MsiHandle handle_;
    bool logged_ = false;
};

// The package's database opened read-only, as a database handle. Closed when
// destroyed.
class PackageDatabase {
  public:
    explicit PackageDatabase(const TestPackage& package);
    MSIHANDLE Get() const { return handle_.Get(); }
    void Close() { handle_.Reset(); }

  private:
    MsiHandle handle_;
};

// Installer handles of this thread still open, sessions not counted. Call
// after closing every session and database: on Windows it closes what is left
// (MsiCloseAllHandles), so a leak shows once.
std::size_t LeakedHandles();

}  // namespace morvane::test
