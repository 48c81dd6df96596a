// A database handle as AcquireDatabase hands it out: either one the holder
// obtained and owns, or a handle that belongs to someone else.
#pragma once

#include "installer/MsiApi.h"

namespace morvane {

// Move-only. Closes the handle when destroyed only if it is owned; a borrowed
// handle is never closed. Get() is 0 when there is no database.
class DatabaseHandle {
  public:
    DatabaseHandle() = default;
    static DatabaseHandle Owned(MSIHANDLE handle) { return DatabaseHandle(handle, true); }
    static DatabaseHandle Borrowed(MSIHANDLE handle) { return DatabaseHandle(handle, false); }

    ~DatabaseHandle() { Reset(); }
    DatabaseHandle(DatabaseHandle&& other) noexcept : handle_(other.handle_), owned_(other.owned_) {
        other.handle_ = 0;
        other.owned_ = false;
    }
    DatabaseHandle& operator=(DatabaseHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = other.handle_;
            owned_ = other.owned_;
            other.handle_ = 0;
            other.owned_ = false;
        }
        return *this;
    }
    DatabaseHandle(const DatabaseHandle&) = delete;
    DatabaseHandle& operator=(const DatabaseHandle&) = delete;

    MSIHANDLE Get() const { return handle_; }
    bool IsOwned() const { return owned_; }

    // Closes the handle if owned; afterwards there is no database.
    void Reset() {
        if (owned_ && handle_ != 0) MsiCloseHandle(handle_);
        handle_ = 0;
        owned_ = false;
    }

  private:
    DatabaseHandle(MSIHANDLE handle, bool owned) : handle_(handle), owned_(owned && handle != 0) {}

    MSIHANDLE handle_ = 0;
    bool owned_ = false;
};

}  // namespace morvane
