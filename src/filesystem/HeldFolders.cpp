#include "filesystem/HeldFolders.h"

#include "filesystem/FileErrors.h"
#include "filesystem/LinkCheck.h"
#include "filesystem/PathCompare.h"
#include "filesystem/PathUtils.h"
#include "filesystem/SystemPaths.h"
#include "filesystem/Win32Api.h"

namespace morvane {
namespace {

constexpr wchar_t kBackslash = L'\\';

// "C:\", the root of a drive letter.
bool IsDriveRoot(const std::wstring& path) {
    return path.size() == 3 && path[1] == L':' && path[2] == kBackslash;
}

// The path without trailing backslashes, but a drive's root with its own.
std::wstring WithoutTrailingBackslash(std::wstring path) {
    while (!path.empty() && path.back() == kBackslash && !IsDriveRoot(path)) path.pop_back();
    return path;
}

// `top`, then each folder below it down to `folder`; `folder` alone when it
// does not lie below `top`.
std::vector<std::wstring> ChainOf(const std::wstring& topText, const std::wstring& folderText) {
    const std::wstring top = WithoutTrailingBackslash(topText);
    const std::wstring folder = WithoutTrailingBackslash(folderText);
    const bool below = !top.empty() && folder.size() > top.size() &&
                       SamePath(folder.substr(0, top.size()), top) &&
                       (top.back() == kBackslash || folder[top.size()] == kBackslash);
    if (!below) return {folder};
    std::vector<std::wstring> chain{top};
    std::size_t from = top.back() == kBackslash ? top.size() : top.size() + 1;
    for (;;) {
        const std::size_t next = folder.find(kBackslash, from);
        if (next == std::wstring::npos) break;
        chain.push_back(folder.substr(0, next));
        from = next + 1;
    }
    chain.push_back(folder);
    return chain;
}

// Read access takes part in the system's sharing checks (attribute access
// alone would not); sharing reads and writes leaves the folder's files to
// everyone, and leaving out FILE_SHARE_DELETE refuses every rename or delete
// of the folder.
FileHandle OpenFolder(const std::wstring& path) {
    return FileHandle(::CreateFileW(
        ToLongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

}  // namespace

FolderHold HeldFolders::Hold(const std::wstring& top, const std::wstring& folder) {
    const std::vector<std::wstring> chain = ChainOf(top, folder);
    std::size_t kept = 0;
    while (kept < chain_.size() && kept < chain.size() &&
           SamePath(chain_[kept].path, chain[kept])) {
        ++kept;
    }
    // Released from the deepest up, as they were opened from the top down.
    while (chain_.size() > kept) chain_.pop_back();
    for (std::size_t level = kept; level < chain.size(); ++level) {
        const FolderHold held = HoldNext(chain[level]);
        if (held != FolderHold::Held) return held;
    }
    return FolderHold::Held;
}

FolderHold HeldFolders::HoldNext(const std::wstring& path) {
    FileHandle handle = OpenFolder(path);
    if (!handle.IsValid()) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_SHARING_VIOLATION) return FolderHold::InUse;
        return IsNotFound(error) ? FolderHold::Missing : FolderHold::NotHeld;
    }
    FileFacts facts;
    if (!FactsOf(handle.Get(), facts)) return FolderHold::NotHeld;
    if ((facts.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return FolderHold::Missing;
    // Wine shows the root of a drive on a file system of its own as a
    // reparse point, as Windows shows a volume mounted in a folder: no link
    // anyone could plant.
    if ((facts.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && !IsDriveRoot(path)) {
        return FolderHold::Link;
    }
    // The top has no parent to be compared with, and Wine's handle on a link
    // tells the attributes of what it leads to: its name must show no link
    // now that it is held (a swap before the open shows, one after it is
    // refused).
    if (chain_.empty() && !IsDriveRoot(path)) {
        const DWORD named = ::GetFileAttributesW(ToLongPath(path).c_str());
        if (named == INVALID_FILE_ATTRIBUTES) return FolderHold::NotHeld;
        if ((named & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return FolderHold::Link;
    }
    std::wstring finalPath;
    // Without a final path (Wine gives none beyond about MAX_PATH) the folder
    // is known by its attributes alone, and its own check by name follows.
    if (!FinalPathOf(handle.Get(), finalPath)) finalPath.clear();
    const std::wstring name = FileNameOf(path);
    // A name given by its 8.3 alias has its long name in the final path; the
    // check by name that follows the hold compares those.
    const bool comparable = !chain_.empty() && !chain_.back().finalPath.empty() &&
                            !finalPath.empty() && name.find(L'~') == std::wstring::npos;
    if (comparable) {
        std::wstring expected = chain_.back().finalPath;
        AppendBackslash(expected);
        if (!SamePath(finalPath, expected + name)) return FolderHold::Link;
    }
    // The top is where its handle says; each folder below it is vouched for
    // by the comparison with its parent.
    const bool vouched = chain_.empty() ? !finalPath.empty() : comparable && chain_.back().vouched;
    chain_.push_back(Held{path, std::move(handle), std::move(finalPath), vouched});
    return FolderHold::Held;
}

const std::wstring& HeldFolders::FinalPath() const {
    static const std::wstring none;
    return chain_.empty() || !chain_.back().vouched ? none : chain_.back().finalPath;
}

}  // namespace morvane
