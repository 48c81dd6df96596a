// Copying a file over another through handles that are checked first: a
// link swapped in after the checks by name leads the copy nowhere. By name,
// the system would write whatever the target's name leads to by then.
#pragma once

#include <string>

#include "filesystem/Win32Api.h"

namespace morvane {

enum class Copy {
    Copied,
    // Not copied, or not wholly; the system's last error says why (not
    // found, in use, no space).
    Failed,
    // Nothing copied: an open led elsewhere than its check had found.
    LedElsewhere,
};

// Copies what is left of `from`, from its position on, to `to` at its
// position, in pieces. False when a read or write fails or writes short
// (the last error then says why: ERROR_DISK_FULL for a short write).
bool CopyBytes(HANDLE from, HANDLE to);

// One end of a copy, as the link check made right before found it
// (CheckForLinks): where it leads (with none, the end is not used), and whether nothing
// was there.
struct CopyEnd {
    std::wstring path;
    std::wstring leadsTo;
    bool missing = false;
};

// Copies the bytes of `source` over `target`, which is opened without
// sharing and, when it was missing, created (never through a name taken
// meanwhile; one made elsewhere than its `leadsTo` is deleted again,
// LedElsewhere); either end with more than one name (a hard link) is
// refused (LedElsewhere); then the target ends where the source does and takes the
// source's last write time and attributes, as CopyFileW gives them. A
// target another process holds fails as CopyFileW fails (in use). After a
// failure part way the target holds the source's first bytes. Never raises
// beyond running out of memory.
Copy CopyFileLeadingTo(const CopyEnd& source, const CopyEnd& target);

}  // namespace morvane
