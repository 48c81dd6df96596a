// Stand-in declarations for the native build: component states and condition
// evaluation of an installer session, as msi.dll offers them. Included by
// standin/Msi.h; tests set component states through
// standin/MsiConditionsControl.h.
#pragma once

#include "standin/WinTypes.h"

// Install states of components and features.
enum INSTALLSTATE {
    INSTALLSTATE_NOTUSED = -7,
    INSTALLSTATE_BADCONFIG = -6,
    INSTALLSTATE_INCOMPLETE = -5,
    INSTALLSTATE_SOURCEABSENT = -4,
    INSTALLSTATE_MOREDATA = -3,
    INSTALLSTATE_INVALIDARG = -2,
    INSTALLSTATE_UNKNOWN = -1,
    INSTALLSTATE_BROKEN = 0,
    INSTALLSTATE_ADVERTISED = 1,
    INSTALLSTATE_REMOVED = 1,
    INSTALLSTATE_ABSENT = 2,
    INSTALLSTATE_LOCAL = 3,
    INSTALLSTATE_SOURCE = 4,
    INSTALLSTATE_DEFAULT = 5,
};

// What MsiEvaluateConditionW answers.
enum MSICONDITION {
    MSICONDITION_FALSE = 0,
    MSICONDITION_TRUE = 1,
    MSICONDITION_NONE = 2,   // empty condition
    MSICONDITION_ERROR = 3,  // invalid handle or syntax error
};

// The installed and the action state of a component of the session's package:
// ERROR_SUCCESS; ERROR_UNKNOWN_COMPONENT when the package has no such
// component; ERROR_INVALID_HANDLE when hInstall is no session.
UINT WINAPI MsiGetComponentStateW(MSIHANDLE hInstall, LPCWSTR szComponent,
                                  INSTALLSTATE* piInstalled, INSTALLSTATE* piAction);

// Evaluates a condition over the session's properties and component states.
MSICONDITION WINAPI MsiEvaluateConditionW(MSIHANDLE hInstall, LPCWSTR szCondition);
