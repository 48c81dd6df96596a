// The installer session the tests of this folder run in: the package of
// package/ (product.wxs with the authoring tables) opened and costed, so its
// directories resolve and its components have states. Under Wine the real
// installer costs it; natively the stand-in session is given what costing
// gives: the same properties, component states and directories.
#pragma once

#include "installer/MsiApi.h"
#include "support/StandinTables.h"
#include "support/TestPackage.h"

#include <string>

namespace morvane::test {

// The costed session of the test package; Get() is 0 when it cannot be
// opened. Components: Comp1 being installed (installed 2, action 3), Comp2
// without action (2, -1). Properties: ProductCode kProductCode, QX_TEST_WORD
// "beta", INSTALLDIR and CONFDIR directory paths. Tables QX_MorvaneSet,
// QX_Morvane and QX_CondTest with the rows of package/*.idt.
PackageSession OpenTestSession();

// The property as the session holds it, read around the product code.
std::wstring PropertyOf(MSIHANDLE session, const std::wstring& name);

constexpr const wchar_t* kProductCode = L"{6E3A1F52-4C0B-4D7A-9B8E-2F1C3D4E5A60}";

}  // namespace morvane::test
