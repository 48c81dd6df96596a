// What lint learns of the update pass run over copies of the package's own
// files: for each set the pass ran, the files it dealt with, whether they
// are all the package's, and what each of its rules put into them.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "lint/PackageFacts.h"
#include "model/TxtManager.h"
#include "preview/PathMap.h"
#include "preview/PreviewTarget.h"

namespace morvane::tool {

// The sets of `manager` that `pass` told of, by Key. Files are named as
// `paths` shows them (the paths they get at install time); `isPackageFile`
// answers for such a path whether it is one of the package's own files.
std::map<std::wstring, SetRunFacts> PackageRunFacts(
    const TxtManager& manager, const PreviewTarget& pass, const PathMap& paths,
    const std::function<bool(const std::wstring&)>& isPackageFile);

}  // namespace morvane::tool
