// Test control of the components of a stand-in installer session (see
// standin/MsiConditions.h). Only tests and the stand-ins include this header.
#pragma once

#include "standin/MsiConditions.h"

#include <string>

namespace standin {

// Gives the package of `session` the component `name` (case-sensitive), or
// changes its states: `installed` is the state now, `action` the state this
// installation is heading for (INSTALLSTATE_UNKNOWN when it has no action).
void SetComponentState(MSIHANDLE session, const std::wstring& name, INSTALLSTATE installed,
                       INSTALLSTATE action);

// Removes every component of `session`.
void ClearComponents(MSIHANDLE session);

}  // namespace standin
