// Lint's checks of GiveBackOnUninstall on files the installer itself owns.
#pragma once

#include <vector>

#include "lint/Finding.h"
#include "lint/PackageFacts.h"

namespace morvane::tool {

// M340 for each GiveBackOnUninstall set whose rules, in the pass over the
// package's own files, went through files of the package only: a component
// owns those files and the uninstall removes them, so there is nothing to
// give back and the kept originals are wasted. A set that also dealt with a
// file the package does not carry (one it creates, or one of the machine)
// is not told. Without that pass nothing is checked.
std::vector<Finding> CheckGiveBackOnOwnedFiles(const PackageFacts& package);

}  // namespace morvane::tool
