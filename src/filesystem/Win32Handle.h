// The owner of a kernel32 HANDLE: INVALID_HANDLE_VALUE stands for none (null
// counts as none too). `Closer::Close` releases a handle of the kind, such as
// CloseHandle or FindClose.
#pragma once

#include "filesystem/Win32Api.h"
#include "handles/UniqueHandle.h"

namespace morvane {

template <typename Closer>
struct Win32HandleTraits {
    using Value = HANDLE;
    static Value Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(Value handle) { Closer::Close(handle); }
};

template <typename Closer>
using Win32Handle = UniqueHandle<Win32HandleTraits<Closer>>;

}  // namespace morvane
