// Stand-in declarations for the native build; see WinTypes.h.
//
// The system's millisecond clock of kernel32. It runs with the host's
// monotonic clock unless a test holds it (standin/ClockControl.h), so that
// what depends on time passing can be shown call by call.
#pragma once

#include "standin/WinTypes.h"

using ULONGLONG = unsigned long long;

// Milliseconds since an arbitrary start; never goes back. It cannot fail and
// is not entered in the call log: on Windows it reads shared memory and
// makes no round trip.
ULONGLONG WINAPI GetTickCount64();
