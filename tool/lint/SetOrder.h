// Lint's check of the order the file sets run in: by their Key (the table
// serializer's KeyTextFirst), not the order the installer keeps the rows.
#pragma once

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

}  // namespace morvane::tool
