// The one door to the system's letter case mapping (LCMapStringW of
// kernel32). It sits below the file services, as the code-page door does, so
// that paths can be compared letter case aside without a folder cycle. In the
// native build the stand-in platform declares the same functions, types and
// constants.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include "standin/CaseMapping.h"
#endif
