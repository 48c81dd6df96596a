#include "windows/PreviewStaging.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "filesystem/DirectoryEnumeration.h"
#include "filesystem/PathUtils.h"
#include "text/CaseTable.h"
#include "model/FileSet.h"
#include "preview/DriveRootMap.h"
#include "windows/PackageFiles.h"
#include "windows/ScratchFolder.h"

namespace morvane::tool {
namespace {

// The folder a set's files are copied from.
std::optional<std::wstring> SourceFolder(const Staging& staging, const std::wstring& folder) {
    if (staging.target.empty()) return folder;
    return MapBelow(staging.target, folder);
}

// Copies `source` to `copy` unless the copy exists already. At uninstall the
// package's own files are gone before the sets run, so they are left out.
// False when the copy could not be made.
bool CopyIntoStage(const Staging& staging, const std::wstring& original, const std::wstring& source,
                   const std::wstring& copy) {
    if (staging.uninstall && staging.packageFiles.count(PathKey(original)) != 0) return true;
    if (GetFileAttributesW(copy.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    return CreateFolders(FolderOf(copy)) && CopyFileW(source.c_str(), copy.c_str(), TRUE);
}

}  // namespace

std::wstring PathKey(std::wstring path) {
    // Windows compares names by their upper case, for every script; the
    // case table maps as the platform does.
    static const CaseTable cases;
    for (wchar_t& c : path) {
        try {
            c = cases.Upper(c);
        } catch (const CaseMappingFailed&) {
            // The platform refused to map: the unit stands for itself.
        }
    }
    return path;
}

bool StagePackageFiles(MSIHANDLE session, const std::wstring& package, Staging& staging,
                       std::wstring& error) {
    CreateFolders(staging.stage);
    const std::vector<PackageFile> files = ReadPackageFiles(session);
    for (const PackageFile& file : files) staging.packageFiles.insert(PathKey(file.targetPath));
    if (!staging.target.empty() || staging.uninstall) return true;
    return ExtractPackageFiles(session, files, package, staging.stage, error);
}

std::vector<std::wstring> StageSets(TxtManager& manager, const Staging& staging, bool copyFiles,
                                    PathMap& paths) {
    std::vector<std::wstring> uncopied;
    for (FileSet& set : manager.FileSets) {
        const std::wstring original = set.Directory;
        const auto copy = MapBelow(staging.stage, original);
        const auto source = SourceFolder(staging, original);
        if (!copy || !source) continue;  // not an absolute path: the pass says so
        set.Directory = *copy;
        paths.Add(*copy, original);
        if (!copyFiles) continue;
        if (IsFolder(*source) && !CreateFolders(*copy)) uncopied.push_back(*source);
        const auto copyOf = [&](const std::wstring& path) {
            return *copy + path.substr(std::min(path.size(), source->size()));
        };
        const auto originalOf = [&](const std::wstring& path) {
            return original + path.substr(std::min(path.size(), source->size()));
        };
        std::wstring sourceFolder = *source;
        while (!sourceFolder.empty() && sourceFolder.back() == L'\\') sourceFolder.pop_back();
        if (set.CreatesMissingFile()) {
            std::wstring one = *source;
            AppendBackslash(one);
            one += set.FileName;
            if (GetFileAttributesW(one.c_str()) != INVALID_FILE_ATTRIBUTES &&
                !CopyIntoStage(staging, originalOf(one), one, copyOf(one))) {
                uncopied.push_back(one);
            }
            continue;
        }
        std::vector<std::wstring> listing;
        const int depth = (set.Options & SetOption::Recursive) != 0 ? kRecursiveDepth : 0;
        ListFiles(sourceFolder, set.FileName, listing, depth);
        for (const std::wstring& path : listing) {
            if (!CopyIntoStage(staging, originalOf(path), path, copyOf(path))) {
                uncopied.push_back(path);
            }
        }
    }
    return uncopied;
}

}  // namespace morvane::tool
