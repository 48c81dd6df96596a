// The edge between the installer and this DLL: an exception must never cross
// into the installer, so every export runs its work through here.
#pragma once

#include "installer/MsiApi.h"

namespace morvane {

// The work of one export, on the installer handle it was given.
using ExportWork = UINT (*)(MSIHANDLE install);

// The result of `work` on `install`; when anything is raised inside it
// (memory running out while ActionData is read or built, in practice),
// `onFailure`, the export's own result for that case: 1603 where the
// installation must not go on, 0 where the installer has no use for a
// failure. The work's hashes share one SHA-256 provider
// (hashing/SharedProvider.h).
UINT RunAtBoundary(ExportWork work, MSIHANDLE install, UINT onFailure) noexcept;

}  // namespace morvane
