// Reads what lint checks out of a session opened on a package: the rows of
// Morvane's tables and of the tables they refer to, each pattern formatted by
// the session as the immediate action formats it, the DLL's export names and
// the property values the patterns and sets use.
#pragma once

#include <map>
#include <string>

#include "installer/MsiApi.h"
#include "lint/PackageFacts.h"
#include "output/SecretMask.h"

namespace morvane::tool {

PackageFacts ReadPackageFacts(MSIHANDLE session);

// The sets whose Component is not in the Component table, with that
// component by set key: the installation never runs them.
std::map<std::wstring, std::wstring> SetsWithoutComponent(MSIHANDLE session);

// A mask that hides the value of each property the package lists in
// MsiHiddenProperties, as the session has it.
SecretMask HiddenPropertyMask(MSIHANDLE session);

}  // namespace morvane::tool
