// The update pass of an installation run over copies of nothing but the
// package's own files, for lint: what each set found there and what its
// rules did (PackageFacts::packageRuns).
#pragma once

#include <map>
#include <string>

#include "installer/MsiApi.h"
#include "lint/PackageFacts.h"

namespace morvane::tool {

// Runs the pass in a scratch folder deleted afterwards; `session` must be
// costed, `packagePath` is the package's full path (for its external
// cabinets). Empty, with a reason in `error`, when the package's files
// cannot be read; empty, with `error` empty, when the package's data would
// stop the installation before any file (lint reports that itself).
std::map<std::wstring, SetRunFacts> RunOverPackageFiles(MSIHANDLE session,
                                                        const std::wstring& packagePath,
                                                        std::wstring& error);

}  // namespace morvane::tool
