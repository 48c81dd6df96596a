// Deleting a file through a handle that is checked first: a link swapped in
// after the check by name leads the deletion nowhere. By name, the system
// would delete whatever the name leads to by then, and Wine deletes what a
// link to a file leads to, not the link.
#pragma once

#include <string>

#include "filesystem/LinkCheck.h"

namespace morvane {

enum class Deletion {
    Deleted,
    // Not deleted; the system's last error says why (not found, in use,
    // read-only).
    Failed,
    // Not deleted: the open led elsewhere than the check had found.
    LedElsewhere,
    // Not deleted: the file there is not the one whose identity was given.
    AnotherFile,
    // Not deleted: an account the update does not trust owns the file
    // (TrustedOwners.h); only with owners to check.
    AnotherOwner,
    // Not deleted: the file's owner could not be told; only with owners to
    // check.
    OwnerUnknown,
};

class TrustedOwners;

// Deletes the file at `path`, which the link check right before found to
// lead to `finalPath` (CheckForLinks; with none, nothing is deleted). The file is
// opened for deletion with every kind of sharing, so a file another process
// holds without letting it go fails as DeleteFileW fails (in use). A file
// with more than one name is refused (LedElsewhere). A read-only file loses
// the attribute through the checked handle first (never by name), and keeps
// it when it cannot go. With `identity`, only that very file goes: one that
// took its name since is AnotherFile. With `owners`, only a file they trust
// goes, its owner read through the handle the deletion goes through: a file
// another account owns is AnotherOwner, and one whose owner cannot be told is
// OwnerUnknown. A commit or rollback hands the same `owners` to each of its
// deletions, so that the accounts are made or asked for once. Never raises
// beyond running out of memory.
Deletion DeleteFileLeadingTo(const std::wstring& path, const std::wstring& finalPath,
                             const FileIdentity* identity = nullptr,
                             TrustedOwners* owners = nullptr);

}  // namespace morvane
