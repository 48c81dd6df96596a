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

// Tells the trust of owners. The accounts an owner is compared with are made
// or asked for once, and only when they are needed: the system's and the
// administrators' at the first owner, the update's own account only when an
// owner is neither of those. Every comparison can tell that it failed, so an
// owner that cannot be compared is Unknown, never Other. An account that
// could not be made is not asked for again: every later owner it would have
// decided is Unknown too. A commit, rollback or give-back holds one for all
// its files, so that a file's check costs only the read of its owner.
class TrustedOwners {
  public:
    // The trust of the owner of the object open as `object` (opened with
    // READ_CONTROL). Never raises beyond running out of memory.
    OwnerTrust Of(HANDLE object);

  private:
    // One account an owner is compared with, made or asked for once; null
    // (the last error set) when the system did not give it.
    struct Account {
        template <typename Make>
        PSID Get(Make&& make);

        std::vector<std::uint8_t> bytes;
        PSID sid = nullptr;
        DWORD error = 0;
        bool asked = false;
    };

    PSID SystemAccount();
    PSID Administrators();
    PSID OwnAccount();

    Account system_;
    Account administrators_;
    Account own_;
};

}  // namespace morvane
