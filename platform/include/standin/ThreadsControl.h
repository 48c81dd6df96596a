// Test control of the stand-in threads (standin/Threads.h). Only tests and
// the stand-ins include this header.
#pragma once

#include <functional>

#include "standin/WinTypes.h"

namespace standin {

// Thread handles CreateThread handed out that CloseHandle has not released.
int OpenThreadHandles();

// Runs `action` with the length asked for at every Sleep, until the next
// reset: what the world does while the caller waits.
void OnSleep(std::function<void(DWORD)> action);

}  // namespace standin
