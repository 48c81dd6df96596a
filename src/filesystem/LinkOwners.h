// Whether the links on the way to a folder were made by an account the
// update trusts: the system (LocalSystem), the administrators, or the
// account the update runs as (so that a product below that user's own
// redirected folders works). Anyone else who can write a folder above a
// set's (a folder under a shared data folder that any user could make
// first) could turn it into a junction that leads the update, which runs
// with full rights, to any folder of the machine.
//
// A link's owner is read from its own security descriptor, through a
// handle opened on the link itself (FILE_FLAG_OPEN_REPARSE_POINT), never
// from what it leads to. A drive's root is no link anyone could plant (a
// substituted or mapped drive, or Wine's root of a drive on a file system of
// its own, shows the reparse attribute there) and is not looked at.
#pragma once

#include <string>

namespace morvane {

enum class LinkTrust {
    // No link on the way, or only links a trusted account made.
    Trusted,
    // A link on the way was made by another account.
    Untrusted,
    // It could not be told: a folder's attributes, a link's owner or the
    // update's own account could not be read.
    Unknown,
};

// Looks at each folder above `folder` (a fully qualified path), from its
// drive or share down, and answers for the first one that is a link no
// trusted account made, or whose state cannot be told: `link` is then that
// folder. A folder on the way that is not there ends the look (nothing
// below it can be reached). Never raises beyond running out of memory.
LinkTrust TrustOfLinksAbove(const std::wstring& folder, std::wstring& link);

}  // namespace morvane
