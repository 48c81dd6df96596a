#include "model/FileSet.h"

#include "filesystem/DirectoryEnumeration.h"
#include "filesystem/PathUtils.h"

#include <algorithm>
#include <unordered_set>

namespace morvane {

void FileSet::ResolveFiles() {
    const bool keepBackup = (Options & SetOption::KeepBackup) != 0;
    if (CreatesMissingFile()) {
        Files.push_back(FileEntry{FullPath(), std::wstring(), keepBackup, std::nullopt});
        return;
    }
    const int depth = (Options & SetOption::Recursive) != 0 ? kRecursiveDepth : 0;
    std::vector<std::wstring> excluded;
    if (!ExcludedFileName.empty()) ListFiles(Directory, ExcludedFileName, excluded, depth);
    std::vector<std::wstring> included;
    ListFiles(Directory, FileName, included, depth);

    // A set over a large tree may exclude many files: look them up by hash.
    const std::unordered_set<std::wstring> excludedPaths(excluded.begin(), excluded.end());
    for (std::wstring& path : included) {
        if (excludedPaths.count(path) == 0) {
            Files.push_back(FileEntry{std::move(path), std::wstring(), keepBackup, std::nullopt});
        }
    }
}

bool FileSet::CreatesMissingFile() const {
    for (const UpdateRule* rule : Rules) {
        if (rule->Kind() == RuleKind::Content) {
            return (rule->Options & RuleOption::CreateIfMissing) != 0;
        }
    }
    return false;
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
