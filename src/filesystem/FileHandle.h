// Owner of a file handle from CreateFileW. INVALID_HANDLE_VALUE is the empty
// value; the owner closes its handle with CloseHandle when it is destroyed,
// reset or assigned to. Move-only.
#pragma once

#include "filesystem/Win32Api.h"

namespace morvane {

class FileHandle {
  public:
    FileHandle() = default;
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() { Reset(); }

    FileHandle(FileHandle&& other) noexcept : handle_(other.Release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    HANDLE Get() const { return handle_; }
    bool IsValid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }

    // Gives up ownership without closing.
    HANDLE Release() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }
    // Closes the owned handle, if any, and takes `handle`.
    void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        if (IsValid()) ::CloseHandle(handle_);
        handle_ = handle;
    }

  private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace morvane
