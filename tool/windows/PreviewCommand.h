// morvane preview: what an installation of a package would do to the files,
// and nothing written but the tool's own temporary folder (and --out).
#pragma once

#include "cli/CommandLine.h"

namespace morvane::tool {

// 0 when the update would succeed; 1 when it would fail the installation,
// or a file could not be read for the preview or written below --out; 2
// when the package cannot be read.
int RunPreview(const CommandLine& line);

}  // namespace morvane::tool
