// Lint's check of the order the file sets run in: by their Key (the table
// serializer's KeyTextFirst), not the order the installer keeps the rows.
#pragma once

#include <string>
#include <vector>

#include "lint/Finding.h"
#include "lint/PackageFacts.h"

namespace morvane::tool {

// M350 for each two sets of one phase (install or uninstall) that deal with
// one file, where their order decides what becomes of it: a set that creates
// its file runs after a set whose mask matches that file (which then finds
// no file), or the two run in another order than the one the installer keeps
// their rows in, which earlier versions followed. Each finding is about the
// later set and names both, in the order they run.
std::vector<Finding> CheckSetOrder(const PackageFacts& package);

// The lines that tell the author the order the sets run in, one a phase:
// "the installation runs the sets in this order: A, B" (or "runs no set")
// and, when some set applies on removal, the same for the removal. A set whose component the
// package lacks never runs and is left out.
std::vector<std::wstring> SetRunOrderLines(const PackageFacts& package);

}  // namespace morvane::tool
