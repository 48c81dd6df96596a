// Lint's checks of the sizes of the package's own files against what their
// sets' rules can take.
#pragma once

#include <vector>

#include "lint/Finding.h"
#include "lint/PackageFacts.h"

namespace morvane::tool {

// For each set, from the pass over the package's own files: M321 for each
// file of 4 GiB or more, which no rule can change (4142); M320 for each file
// of more than 100 MB whose set has a rule that needs its whole text in
// memory (a regular expression, a path rule, a replacement with "$`" or
// "$'"), which the installation's 32-bit process may not be able to hold
// (4142, 4143). Without that pass nothing is checked.
std::vector<Finding> CheckFileSizes(const PackageFacts& package);

}  // namespace morvane::tool
