// The one door to the Windows Installer API. On Windows it is msi.dll through
// the SDK headers; in the native build the stand-in platform declares the same
// functions, types and constants.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <msi.h>
#include <msiquery.h>
#else
#include "standin/Msi.h"
#endif
