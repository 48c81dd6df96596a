#include "windows/ScratchFolder.h"

#include <windows.h>

#include "filesystem/FindHandle.h"
#include "filesystem/SystemPaths.h"

namespace morvane::tool {

ScratchFolder::~ScratchFolder() {
    if (!path_.empty()) DeleteTree(path_);
}

bool ScratchFolder::Create() {
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) return false;
    std::wstring base(temp, length);
    if (!base.empty() && base.back() == L'\\') base.pop_back();
    for (unsigned attempt = 0; attempt < 1000; ++attempt) {
        const std::wstring candidate = base + L"\\morvane-preview-" +
                                       std::to_wstring(GetCurrentProcessId()) + L"-" +
                                       std::to_wstring(attempt);
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            path_ = candidate;
            return true;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

std::wstring FullPathOr(const std::wstring& path) {
    std::wstring full;
    return FullPathOf(path, full) ? full : path;
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateFolders(const std::wstring& folder) {
    std::wstring path = folder;
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    if (path.empty() || IsFolder(path)) return !path.empty();
    const std::size_t slash = path.find_last_of(L'\\');
    if (slash != std::wstring::npos && slash > 0 && !CreateFolders(path.substr(0, slash))) {
        return false;
    }
    return CreateDirectoryW(path.c_str(), nullptr) || IsFolder(path);
}

void DeleteTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    {
        const FindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &found));
        if (find) {
            do {
                const std::wstring name = found.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring path = folder + L"\\" + name;
                if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                    (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                    // A junction or a link to a folder: only the link goes,
                    // never what it leads to.
                    RemoveDirectoryW(path.c_str());
                } else if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                    DeleteTree(path);
                } else {
                    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                    DeleteFileW(path.c_str());
                }
            } while (FindNextFileW(find.Get(), &found));
        }
    }
    RemoveDirectoryW(folder.c_str());
}

}  // namespace morvane::tool
