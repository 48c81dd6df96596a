// A file set: one row of the QX_MorvaneSet table. It names its files through a
// directory, a file name or mask and a mask of files to leave out; it owns the
// entries of the files it resolves to and refers to the rules that apply to
// them, which the TxtManager owns.
#pragma once

#include "actiondata/ActionDataSchema.h"
#include "backup/FileEntry.h"
#include "model/UpdateRule.h"

#include <cstdint>
#include <string>
#include <vector>

namespace morvane {

// How deep a Recursive set looks below its Directory.
constexpr int kRecursiveDepth = 100;

// Whether a set whose rules have the Options `ruleOptions`, in the order the
// set holds them, names one file to create when it is missing: the first
// content rule among them has CreateIfMissing. False without a content rule.
bool CreatesMissingFile(const std::vector<std::int32_t>& ruleOptions);

class FileSet {
  public:
    // Fills Files: with CreatesMissingFile, one entry for FullPath (FileName
    // taken as a name, the file need not exist); otherwise an entry for every
    // file that FileName matches in Directory (and with Recursive its
    // subdirectories), in listing order, except those ExcludedFileName
    // matches there (same depth; exact, case-sensitive comparison of whole
    // paths). Each entry gets Path and KeepBackup; nothing else. A missing
    // directory or a mask matching nothing gives no entries. A search that
    // fails otherwise leaves its files out and is named in Unresolved; so is
    // every file whose exclusion could not be checked, since the excluded
    // mask could not be listed in its folder. Never raises beyond running
    // out of memory.
    void ResolveFiles();

    // CreatesMissingFile of the Options of Rules, in load order.
    bool CreatesMissingFile() const;

    // Directory, with a backslash appended when it is non-empty and lacks
    // one, followed by FileName.
    std::wstring FullPath() const;

    // A copy of Rules sorted ascending by Order (signed); the order of rules
    // with equal Order is not defined.
    std::vector<const UpdateRule*> SortedRules() const;

    // Column Key.
    std::wstring Key;
    // Column FileName, or the file-name test override: one name or one mask.
    std::wstring FileName;
    // Column ExcludedFileName: one mask of files to leave out; may be empty.
    std::wstring ExcludedFileName;
    // Column Directory, resolved to a path, or the directory test override.
    std::wstring Directory;
    // Column Options (SetOption bits).
    std::int32_t Options = 0;
    // The run gives the set's files back (GiveBackOnUninstall, its component
    // removed) instead of applying its rules: the action data names it so.
    bool GivingBack = false;
    // The set's files: empty until ResolveFiles fills it, once.
    std::vector<FileEntry> Files;
    // What ResolveFiles could not tell, none of it in Files: the pattern of
    // each search that failed (folder, backslash, mask or "*"), then each
    // file left out because the excluded mask could not be listed beside it.
    std::vector<std::wstring> Unresolved;
    // The rules whose SetKey is Key, in load order; owned by the TxtManager.
    std::vector<const UpdateRule*> Rules;
};

}  // namespace morvane
