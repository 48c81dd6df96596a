// Morvane's two authoring tables, empty, in a stand-in session's database,
// with the column types the authoring kit gives them: for tests that fill
// them row by row.
#pragma once

#ifndef _WIN32

#include "installer/MsiApi.h"

#include <string>

namespace morvane::test {

// QX_MorvaneSet; `directoryType` is the type of its Directory column ("s72",
// or "S72" to allow a null).
void CreateSetTable(MSIHANDLE session, const std::wstring& directoryType);
// QX_Morvane.
void CreateRuleTable(MSIHANDLE session);

}  // namespace morvane::test

#endif
