// Whether the owner of a file or link is an account the update trusts: the
// system (LocalSystem), the administrators (whom Windows makes the owner of
// what LocalSystem creates), or the account the update runs as (so that a
// product below that user's own folders works). Any other owner is an
// ordinary user of the machine, who may have made the object to lead the
// update, which runs with full rights, where it must not go.
//
// The owner is read from the object's own security descriptor, through the
// handle the caller then uses, so that it is the owner of that very object.
#pragma once

#include <cstdint>
#include <vector>

#include "filesystem/Win32Api.h"

namespace morvane {

enum class OwnerTrust {
    Trusted,
    // Another account owns it.
    Other,
    // It could not be told: the owner or the update's own account could not
    // be read. The system's last error says why.
    Unknown,
};

// Tells the trust of owners, asking for the update's own account once, and
// only when an owner is neither the system nor the administrators.
class TrustedOwners {
  public:
    // The trust of the owner of the object open as `object` (opened with
    // READ_CONTROL). Never raises beyond running out of memory.
    OwnerTrust Of(HANDLE object);

  private:
    PSID OwnAccount();

    std::vector<std::uint8_t> account_;
    PSID own_ = nullptr;
    bool asked_ = false;
};

}  // namespace morvane
