// Owner of a kernel32 HANDLE whose empty value is INVALID_HANDLE_VALUE (a
// null handle counts as empty too). `Traits::Close` releases a handle; the
// owner calls it when it is destroyed, reset or assigned to. Move-only.
#pragma once

#include "filesystem/Win32Api.h"

namespace morvane {

template <typename Traits>
class Win32Handle {
  public:
    Win32Handle() = default;
    explicit Win32Handle(HANDLE handle) : handle_(handle) {}
    ~Win32Handle() { Reset(); }

    Win32Handle(Win32Handle&& other) noexcept : handle_(other.Release()) {}
    Win32Handle& operator=(Win32Handle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    Win32Handle(const Win32Handle&) = delete;
    Win32Handle& operator=(const Win32Handle&) = delete;

    HANDLE Get() const { return handle_; }
    bool IsValid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }

    // Gives up ownership without closing.
    HANDLE Release() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }
    // Releases the owned handle, if any, and takes `handle`.
    void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        if (IsValid()) Traits::Close(handle_);
        handle_ = handle;
    }

  private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace morvane
