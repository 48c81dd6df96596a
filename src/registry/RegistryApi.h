// The one door to the Win32 registry (advapi32). In the native build the
// stand-in platform declares the same functions, types and constants.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include "standin/Registry.h"
#endif
