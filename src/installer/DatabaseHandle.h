// A database handle as AcquireDatabase hands it out: either one the holder
// obtained and owns, or a handle that belongs to someone else.
#pragma once

#include "installer/MsiApi.h"
#include "installer/MsiHandle.h"

#include <utility>

namespace morvane {

// Move-only. Closes the handle when destroyed only if it is owned; a borrowed
// handle is a plain value and never closed. Get() is 0 when there is no
// database.
class DatabaseHandle {
  public:
    DatabaseHandle() = default;
    static DatabaseHandle Owned(MSIHANDLE handle) {
        DatabaseHandle database;
        database.owned_.Reset(handle);
        return database;
    }
    static DatabaseHandle Borrowed(MSIHANDLE handle) {
        DatabaseHandle database;
        database.borrowed_ = handle;
        return database;
    }

    DatabaseHandle(DatabaseHandle&& other) noexcept
        : owned_(std::move(other.owned_)), borrowed_(std::exchange(other.borrowed_, 0)) {}
    DatabaseHandle& operator=(DatabaseHandle&& other) noexcept {
        if (this != &other) {
            owned_ = std::move(other.owned_);
            borrowed_ = std::exchange(other.borrowed_, 0);
        }
        return *this;
    }
    DatabaseHandle(const DatabaseHandle&) = delete;
    DatabaseHandle& operator=(const DatabaseHandle&) = delete;

    MSIHANDLE Get() const { return owned_ ? owned_.Get() : borrowed_; }
    bool IsOwned() const { return static_cast<bool>(owned_); }

    // Closes the handle if owned; afterwards there is no database.
    void Reset() {
        owned_.Reset();
        borrowed_ = 0;
    }

  private:
    MsiHandle owned_;
    MSIHANDLE borrowed_ = 0;
};

}  // namespace morvane
