// What preview prints: the sets that take part with their folders and
// files, the diff of each file the pass wrote, and what failed.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "installer/MsiApi.h"
#include "model/TxtManager.h"
#include "preview/GiveBackPreview.h"
#include "preview/PathMap.h"
#include "preview/PreviewTarget.h"
#include "windows/Console.h"

namespace morvane::tool {

struct PreviewReport {
    const Console& console;
    MSIHANDLE session;  // for the Error table's texts
    const PathMap& paths;
    const PreviewTarget& pass;
    // The copies' paths of the files a repair would change again.
    const std::set<std::wstring>& changedAgain;

    // Each set in the pass's order with its files and failures; after a set
    // whose StopOnError failed the installation, the sets not reached.
    void Sets(const TxtManager& manager, UINT result) const;
    // A unified diff of each file the pass wrote (a created one from
    // /dev/null), with its encoding and the repair check.
    void Diffs() const;

    // What the removal gives back first, set by set, one line per file, then
    // a unified diff of each file it writes; nothing when no set gives back.
    // `whole`: the store could be read whole.
    void GiveBacks(const TxtManager& givingBack, const std::vector<GiveBackPreviewed>& given,
                   bool whole) const;

  private:
    const Exception* FailureOf(const std::wstring& path) const;
    bool File(const std::wstring& setKey, const FileEntry& entry) const;
    void RuleCounts(const std::wstring& key) const;
};

}  // namespace morvane::tool
