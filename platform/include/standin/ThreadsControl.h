// Test control of the stand-in threads (standin/Threads.h). Only tests and
// the stand-ins include this header.
#pragma once

namespace standin {

// Thread handles CreateThread handed out that CloseHandle has not released.
int OpenThreadHandles();

}  // namespace standin
