// Owner of a directory search handle from FindFirstFileW or FindFirstFileA,
// ended with FindClose.
#pragma once

#include "filesystem/Win32Handle.h"

namespace morvane {

struct FindHandleTraits {
    static void Close(HANDLE handle) { ::FindClose(handle); }
};

using FindHandle = Win32Handle<FindHandleTraits>;

}  // namespace morvane
