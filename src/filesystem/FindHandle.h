// Owner of a directory search handle from FindFirstFileW or FindFirstFileA.
// INVALID_HANDLE_VALUE is the empty value; the owner ends the search with
// FindClose when it is destroyed, reset or assigned to. Move-only.
#pragma once

#include "filesystem/Win32Api.h"

namespace morvane {

class FindHandle {
  public:
    FindHandle() = default;
    explicit FindHandle(HANDLE handle) : handle_(handle) {}
    ~FindHandle() { Reset(); }

    FindHandle(FindHandle&& other) noexcept : handle_(other.Release()) {}
    FindHandle& operator=(FindHandle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;

    HANDLE Get() const { return handle_; }
    bool IsValid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }

    // Gives up ownership without closing.
    HANDLE Release() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }
    // Ends the owned search, if any, and takes `handle`.
    void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        if (IsValid()) ::FindClose(handle_);
        handle_ = handle;
    }

  private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace morvane
