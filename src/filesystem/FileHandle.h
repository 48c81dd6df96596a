// Owner of a file handle from CreateFileW, closed with CloseHandle.
#pragma once

#include "filesystem/Win32Handle.h"

namespace morvane {

struct FileHandleTraits {
    static void Close(HANDLE handle) { ::CloseHandle(handle); }
};

using FileHandle = Win32Handle<FileHandleTraits>;

}  // namespace morvane
