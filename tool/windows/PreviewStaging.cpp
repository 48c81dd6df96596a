#include "windows/PreviewStaging.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "filesystem/PathCompare.h"
#include "filesystem/PathUtils.h"
#include "text/CaseTable.h"
#include "model/FileSet.h"
#include "preview/DriveRootMap.h"
#include "textfile/TextFileWriter.h"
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

// One set's folder in the three places the staging knows it: as the
// package names it, where its files are read from, and where their copies go.
struct SetFolders {
    std::wstring original;
    std::wstring source;
    std::wstring copy;
};

// The files `set` resolves to with its Directory at `folder`, as the update
// resolves them (its masks, its depth, its one file to create); the searches
// that failed and the files whose exclusion could not be checked go to
// `unresolved`.
std::vector<FileEntry> FilesOfSetIn(const FileSet& set, const std::wstring& folder,
                                    std::vector<std::wstring>& unresolved) {
    FileSet there;
    there.FileName = set.FileName;
    there.ExcludedFileName = set.ExcludedFileName;
    there.Directory = folder;
    there.Options = set.Options;
    there.Rules = set.Rules;
    there.ResolveFiles();
    unresolved.insert(unresolved.end(), there.Unresolved.begin(), there.Unresolved.end());
    return std::move(there.Files);
}

// Copies into the stage the files `set` resolves to at its source folder
// (a file it would create only when it exists there), each one the stage
// lacks; what cannot be copied or resolved goes to `uncopied`, as it is
// named where it was read.
void CopySetFiles(const FileSet& set, const Staging& staging, const SetFolders& folders,
                  std::vector<std::wstring>& uncopied) {
    if (IsFolder(folders.source) && !CreateFolders(folders.copy)) {
        uncopied.push_back(folders.source);
    }
    std::wstring sourceFolder = folders.source;
    while (!sourceFolder.empty() && sourceFolder.back() == L'\\') sourceFolder.pop_back();
    const auto below = [&](const std::wstring& base, const std::wstring& path) {
        return base + path.substr(std::min(path.size(), folders.source.size()));
    };
    const bool createsFile = set.CreatesMissingFile();
    for (const FileEntry& file : FilesOfSetIn(set, sourceFolder, uncopied)) {
        const std::wstring& path = file.Path;
        if (createsFile && GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        if (!CopyIntoStage(staging, below(folders.original, path), path,
                           below(folders.copy, path))) {
            uncopied.push_back(path);
        }
    }
}

}  // namespace

std::wstring PathKey(const std::wstring& path) {
    // The tool's one thread keeps what the table mapped for every path.
    static const CaseTable cases;
    std::wstring key = path;
    // The platform refused to map: the path stands for itself.
    UpperCasePath(path, cases, key);
    return key;
}

bool StagePackageFiles(MSIHANDLE session, const std::wstring& package, Staging& staging,
                       std::wstring& error) {
    CreateFolders(staging.stage);
    const std::vector<PackageFile> files = ReadPackageFiles(session);
    for (const PackageFile& file : files) staging.packageFiles.insert(PathKey(file.targetPath));
    if (!staging.target.empty() || staging.uninstall) return true;
    return ExtractPackageFiles(session, files, package, staging.stage, error);
}

bool StageGivenBack(const Staging& staging, const std::vector<GiveBackPreviewed>& given,
                    std::vector<std::wstring>& failed) {
    for (const GiveBackPreviewed& file : given) {
        const auto copy = MapBelow(staging.stage, file.path);
        if (file.failure || !copy || GetFileAttributesW(copy->c_str()) == INVALID_FILE_ATTRIBUTES) {
            continue;
        }
        bool ok = true;
        if (file.outcome == GiveBackOutcome::CreatedDeleted) {
            ok = DeleteFileW(copy->c_str()) != FALSE;
        } else if (file.outcome == GiveBackOutcome::Original ||
                   file.outcome == GiveBackOutcome::Merged) {
            WriteMode mode;
            mode.callersOwn = true;
            WriteFailure failure = WriteFailure::Unknown;
            ok = WriteTextFile(*copy, WholeText(file.after), file.encoding, mode, failure);
        }
        if (!ok) failed.push_back(*copy);
    }
    return failed.empty();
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
        if (copyFiles) CopySetFiles(set, staging, {original, *source, *copy}, uncopied);
    }
    return uncopied;
}

}  // namespace morvane::tool
