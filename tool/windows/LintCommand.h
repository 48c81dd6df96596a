// morvane lint: the findings about a package, one a line.
#pragma once

#include "cli/CommandLine.h"

namespace morvane::tool {

// Prints the findings and a summary line. 0 when there is no error (with
// --werror: no warning either), 1 when there is, 2 when the package cannot
// be read.
int RunLint(const CommandLine& line);

}  // namespace morvane::tool
