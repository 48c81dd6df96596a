// Owner of one Windows Installer handle (record, view, database), closed with
// MsiCloseHandle. 0 stands for none and is never closed.
#pragma once

#include "handles/UniqueHandle.h"
#include "installer/MsiApi.h"

namespace morvane {

struct MsiHandleTraits {
    using Value = MSIHANDLE;
    static Value Invalid() { return 0; }
    static void Close(Value handle) { MsiCloseHandle(handle); }
};

using MsiHandle = UniqueHandle<MsiHandleTraits>;

}  // namespace morvane
