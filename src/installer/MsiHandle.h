// Owner of one Windows Installer handle (record, view, database). 0 is empty.
#pragma once

#include "installer/MsiApi.h"

namespace morvane {

// Move-only; closes its handle with MsiCloseHandle when destroyed, when given a
// new one, and when moved onto. Never closes 0.
class MsiHandle {
  public:
    MsiHandle() = default;
    explicit MsiHandle(MSIHANDLE handle) : handle_(handle) {}
    ~MsiHandle() { Reset(); }

    MsiHandle(MsiHandle&& other) noexcept : handle_(other.Release()) {}
    MsiHandle& operator=(MsiHandle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    MsiHandle(const MsiHandle&) = delete;
    MsiHandle& operator=(const MsiHandle&) = delete;

    MSIHANDLE Get() const { return handle_; }
    explicit operator bool() const { return handle_ != 0; }

    // Closes the current handle and returns the address of the now empty
    // value, for functions that hand out a handle through a pointer.
    MSIHANDLE* Put() {
        Reset();
        return &handle_;
    }

    // Gives up ownership without closing.
    MSIHANDLE Release() {
        const MSIHANDLE handle = handle_;
        handle_ = 0;
        return handle;
    }

    // Closes the current handle, then owns `handle`.
    void Reset(MSIHANDLE handle = 0) {
        const MSIHANDLE old = handle_;
        handle_ = handle;
        if (old != 0) MsiCloseHandle(old);
    }

  private:
    MSIHANDLE handle_ = 0;
};

}  // namespace morvane
