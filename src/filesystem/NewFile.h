// Creating a file where nothing has its name, and making sure it was made
// where the caller's link check said the name leads. A folder on the way
// swapped for a link between the check and the create would put the new
// file elsewhere (a backup or a created file in a folder the set never
// named); such a file is found through its own handle and deleted through
// it, so no name is followed a second time.
#pragma once

#include <string>

#include "filesystem/FileHandle.h"
#include "filesystem/LinkCheck.h"
#include "filesystem/Win32Api.h"

namespace morvane {

enum class Creation {
    Created,
    // Something has the name: nothing was made.
    NameTaken,
    // Not made; the system's last error says why.
    Failed,
    // Made elsewhere than `leadsTo`, or it cannot be told where: deleted
    // again through its handle.
    MadeElsewhere,
};

// Creates the file at `path` exclusively (CREATE_NEW, never through a link
// that leads nowhere) for `access` (DELETE is added, for the way back) and
// no sharing, then checks its handle against `leadsTo` (HandleLeadsTo): a
// file made with an empty `leadsTo` could be anywhere, and is MadeElsewhere. On Created `file`
// holds it, and `made` (when given) is the new file's identity, which its handle told in that
// check.
Creation CreateNewFile(const std::wstring& path, const std::wstring& leadsTo, DWORD access,
                       FileHandle& file, FileIdentity* made = nullptr);

// Deletes the file a handle of CreateNewFile is open on, through that
// handle (its read-only attribute cleared first), and closes the handle.
// False when the system refused; the file then stays.
bool DiscardNewFile(FileHandle& file);

}  // namespace morvane
