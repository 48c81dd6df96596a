// The checks of lint over what it read of a package.
#pragma once

#include <vector>

#include "lint/Finding.h"
#include "lint/PackageFacts.h"

namespace morvane::tool {

// Every finding about the package: its file sets and their order
// (CheckSetOrder), then its rules, then the
// custom actions, their place in the sequence, the DLL, the Error rows, and
// what the rules did to the package's own files.
std::vector<Finding> CheckPackage(const PackageFacts& package);

// The parts of CheckPackage, each over one part of the package.
std::vector<Finding> CheckSets(const PackageFacts& package);
std::vector<Finding> CheckRules(const PackageFacts& package);
std::vector<Finding> CheckActions(const PackageFacts& package);
std::vector<Finding> CheckErrorRows(const PackageFacts& package);
// What the rules did to the package's own files (PackageFacts::packageRuns).
std::vector<Finding> CheckPackageRuns(const PackageFacts& package);

}  // namespace morvane::tool
