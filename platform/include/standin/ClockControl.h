// Test control of the stand-in clock (standin/Clock.h). Only tests and the
// stand-ins include this header.
#pragma once

#include "standin/Clock.h"

namespace standin {

// Holds GetTickCount64 at `milliseconds` until the next AdvanceClock, or the
// reset, which lets it run with the host's clock again.
void HoldClock(ULONGLONG milliseconds);
// Moves a held clock on by `milliseconds` (holding it first where it ran).
void AdvanceClock(ULONGLONG milliseconds);

}  // namespace standin
