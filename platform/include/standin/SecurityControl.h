// Test controls of the stand-in owners of files and links (Security.h).
// Only tests include this header.
#pragma once

#include <string>

namespace standin {

// Who owns an object: the account the process runs as (every object's
// owner unless a test says otherwise), the system, the administrators, or
// another user of the machine.
enum class Owner { TheProcess, System, Administrators, AnotherUser };

// Gives the object at the Windows path `path` (a link itself, not what it
// leads to) the owner `owner` until the next reset. False when nothing is
// there.
bool SetOwner(const std::wstring& path, Owner owner);

}  // namespace standin
