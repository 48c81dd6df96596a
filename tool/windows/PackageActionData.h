// The ActionData an installation of a package would hand to its update,
// written by the installation's own writer over the tool's session of the
// package, and read back.
#pragma once

#include <optional>

#include "actiondata/ActionDataReader.h"
#include "installer/MsiApi.h"

namespace morvane::tool {

// The ActionData of every row of the package open in `session`, parsed:
// without the installation's filter by component state, which the tool
// stands in for itself (every component installed, or every one removed).
// None when a value holds what the text cannot carry: the installation
// stops there before any file changes (RefusedValue, TableSerializer.h).
std::optional<ActionDataReader> ReadPackageActionData(MSIHANDLE session);

}  // namespace morvane::tool
