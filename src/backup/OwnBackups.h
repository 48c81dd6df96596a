// The backups that the product's record names, as one update pass knows
// them: those an earlier, unfinished installation left and those the pass
// made itself. A later set whose mask matches a backup would otherwise
// enumerate it and rewrite it, and rollback would then give back the wrong
// text. Paths compare as the record compares the files it names: under their
// LongPathName, letter case aside.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "text/CaseTable.h"

namespace morvane {

class OwnBackups {
  public:
    // The backups named by `backupPaths` (as the record holds them); a path
    // whose long form cannot be learnt is left out.
    explicit OwnBackups(const std::vector<std::wstring>& backupPaths);

    // Adds a backup the pass made; nothing for a path whose long form cannot
    // be learnt.
    void Add(const std::wstring& backupPath);

    // Whether `path` is one of the backups. False when its long form cannot
    // be learnt: the file is then treated as any other.
    bool Names(const std::wstring& path) const;

  private:
    // Maps letter case for every comparison of one pass: each block of the
    // table is asked of the platform once.
    CaseTable cases_;
    // The file names alone, folded: most files of a set are ruled out by
    // their name, without asking the disk for their long form.
    std::unordered_set<std::wstring> names_;
    // The whole paths, in their long form without long-path prefix, folded.
    std::unordered_set<std::wstring> paths_;
};

}  // namespace morvane
