/*
 * Warns of each set that has GiveBackOnUninstall while its recorded run deals only with the
 * package's own files. It reads the facts gathered in PackageFacts and changes none of them.
 */
#include "lint/GiveBackChecks.h"

#include <string>

#include "actiondata/ActionDataSchema.h"
#include "lint/FindingKinds.h"
#include "model/FileSet.h"

namespace morvane::tool {

std::vector<Finding> CheckGiveBackOnOwnedFiles(const PackageFacts& package) {
    std::vector<Finding> findings;
    for (const SetFacts& set : package.sets) {
        if ((set.options & SetOption::GiveBackOnUninstall) == 0) continue;
        const auto run = package.packageRuns.find(set.key);
        // A set without a recorded run, or with other files in it, gets no finding. The test for
        // an empty list also keeps files.front() below valid.
        if (run == package.packageRuns.end() || !run->second.onlyPackageFiles ||
            run->second.files.empty()) {
            continue;
        }
        const std::vector<std::wstring>& files = run->second.files;
        // Names the first file and counts the rest: three files give the first name "and 2 more".
        findings.push_back(
            {Findings::GivesBackAnOwnedFile, kSetTable, set.key,
             L"Options has GiveBackOnUninstall (" +
                 std::to_wstring(SetOption::GiveBackOnUninstall) + L"), but the set's files (\"" +
                 files.front() + L"\"" +
                 (files.size() > 1 ? L" and " + std::to_wstring(files.size() - 1) + L" more"
                                   : L"") +
                 L") are the package's own: the uninstall removes them, so nothing is given back "
                 L"and the kept originals only take room; drop the bit"});
    }
    return findings;
}

}  // namespace morvane::tool
