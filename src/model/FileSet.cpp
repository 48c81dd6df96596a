#include "model/FileSet.h"

#include "filesystem/DirectoryEnumeration.h"
#include "filesystem/PathUtils.h"

#include <algorithm>
#include <unordered_set>

namespace morvane {
namespace {

// Where a failed search of the excluded mask leaves the exclusion unknown:
// the files of its folder when the mask was searched, those of its
// subfolders when the subfolders were (pattern "*"; both for a mask "*").
struct UncheckedPlace {
    std::wstring folder;  // with its trailing backslash
    bool ownFiles = false;
    bool belowFiles = false;
};

UncheckedPlace PlaceOf(const std::wstring& pattern, const std::wstring& excludedMask) {
    const std::size_t cut = pattern.rfind(L'\\') + 1;
    const std::wstring searched = pattern.substr(cut);
    return UncheckedPlace{pattern.substr(0, cut), searched == excludedMask, searched == L"*"};
}

bool IsUnchecked(const std::wstring& path, const std::vector<UncheckedPlace>& places) {
    for (const UncheckedPlace& place : places) {
        if (path.compare(0, place.folder.size(), place.folder) != 0) continue;
        const bool below = path.find(L'\\', place.folder.size()) != std::wstring::npos;
        if (below ? place.belowFiles : place.ownFiles) return true;
    }
    return false;
}

}  // namespace

void FileSet::ResolveFiles() {
    Unresolved.clear();
    const bool keepBackup = (Options & SetOption::KeepBackup) != 0;
    if (CreatesMissingFile()) {
        Files.push_back(FileEntry{FullPath(), std::wstring(), keepBackup, std::nullopt,
                                  std::wstring(), std::wstring(), std::wstring()});
        return;
    }
    const int depth = (Options & SetOption::Recursive) != 0 ? kRecursiveDepth : 0;
    std::vector<std::wstring> excluded;
    std::vector<std::wstring> unlistedExclusions;
    if (!ExcludedFileName.empty()) {
        ListFiles(Directory, ExcludedFileName, excluded, depth, &unlistedExclusions);
    }
    std::vector<std::wstring> included;
    ListFiles(Directory, FileName, included, depth, &Unresolved);

    std::vector<UncheckedPlace> unchecked;
    for (const std::wstring& pattern : unlistedExclusions) {
        unchecked.push_back(PlaceOf(pattern, ExcludedFileName));
    }
    // A set over a large tree may exclude many files: look them up by hash.
    const std::unordered_set<std::wstring> excludedPaths(excluded.begin(), excluded.end());
    for (std::wstring& path : included) {
        if (excludedPaths.count(path) != 0) continue;
        if (!unchecked.empty() && IsUnchecked(path, unchecked)) {
            Unresolved.push_back(std::move(path));
            continue;
        }
        Files.push_back(FileEntry{std::move(path), std::wstring(), keepBackup, std::nullopt,
                                  std::wstring(), std::wstring(), std::wstring()});
    }
}

bool CreatesMissingFile(const std::vector<std::int32_t>& ruleOptions) {
    for (const std::int32_t options : ruleOptions) {
        if (RuleKindOf(options) == RuleKind::Content) {
            return (options & RuleOption::CreateIfMissing) != 0;
        }
    }
    return false;
}

bool FileSet::CreatesMissingFile() const {
    std::vector<std::int32_t> options;
    options.reserve(Rules.size());
    for (const UpdateRule* rule : Rules) options.push_back(rule->Options);
    return morvane::CreatesMissingFile(options);
}

std::wstring FileSet::FullPath() const {
    std::wstring path = Directory;
    AppendBackslash(path);
    return path + FileName;
}

std::vector<const UpdateRule*> FileSet::SortedRules() const {
    std::vector<const UpdateRule*> sorted = Rules;
    std::sort(sorted.begin(), sorted.end(),
              [](const UpdateRule* a, const UpdateRule* b) { return a->Order < b->Order; });
    return sorted;
}

}  // namespace morvane
