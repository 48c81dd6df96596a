// The installer session the tests of this folder run in: under Wine the test
// package (package/product.wxs) opened with MsiOpenPackageW and costed, so its
// directories resolve and its components have states; in the native build a
// stand-in session set up to match it: the same properties, component states,
// directories and tables.
#pragma once

#include "installer/MsiApi.h"

#include <string>

namespace morvane::test {

// Owns a session handle and closes it.
class TestSession {
  public:
    TestSession() = default;
    explicit TestSession(MSIHANDLE handle) : handle_(handle) {}
    ~TestSession();
    TestSession(TestSession&& other) noexcept : handle_(other.handle_) { other.handle_ = 0; }
    TestSession& operator=(TestSession&& other) noexcept;
    TestSession(const TestSession&) = delete;
    TestSession& operator=(const TestSession&) = delete;

    MSIHANDLE Get() const { return handle_; }

  private:
    MSIHANDLE handle_ = 0;
};

// The session of the test package; Get() is 0 when it cannot be opened.
// Components: Comp1 being installed (installed 2, action 3), Comp2 without
// action (2, -1). Properties: ProductCode kProductCode, QX_TEST_WORD "beta",
// INSTALLDIR and CONFDIR directory paths. Tables QX_MorvaneSet, QX_Morvane and
// QX_CondTest with the rows of package/*.idt.
TestSession OpenTestSession();

// The property as the session holds it, read around the product code.
std::wstring PropertyOf(MSIHANDLE session, const std::wstring& name);

#ifndef _WIN32
// The authoring tables, empty, in a stand-in session's database, with the
// column types the authoring kit gives them; `directoryType` is the type of
// QX_MorvaneSet.Directory ("s72", or "S72" to allow a null).
void CreateSetTable(MSIHANDLE session, const std::wstring& directoryType);
void CreateRuleTable(MSIHANDLE session);
#endif

constexpr const wchar_t* kProductCode = L"{6E3A1F52-4C0B-4D7A-9B8E-2F1C3D4E5A60}";

}  // namespace morvane::test
