#include "filesystem/DirectoryEnumeration.h"

#include "filesystem/FileErrors.h"
#include "filesystem/FindHandle.h"
#include "filesystem/PathUtils.h"
#include "filesystem/Win32Api.h"
#include "text/CodePage.h"

namespace morvane {
namespace {

// Set together, once, by the first successful version query.
bool platformQueried = false;
bool platformIsNt = false;

// One entry of a search, whichever character width the find functions use.
struct FoundEntry {
    std::wstring name;
    DWORD attributes = 0;
};

// A search with the wide or the ANSI find functions, chosen per platform.
class Search {
  public:
    Search(const std::wstring& pattern, bool wide) : wide_(wide) {
        if (wide_) {
            handle_.Reset(::FindFirstFileW(pattern.c_str(), &wideData_));
        } else {
            const std::string narrow = ToMultiByte(pattern.data(), pattern.size(), CP_ACP);
            handle_.Reset(::FindFirstFileA(narrow.c_str(), &ansiData_));
        }
        if (!handle_.IsValid()) failed_ = !FoundNothing(GetLastError());
    }

    bool Found() const { return handle_.IsValid(); }
    // The search ended, at its start or later, for another reason than
    // having nothing (more) to find.
    bool Failed() const { return failed_; }

    FoundEntry Current() const {
        if (wide_) return FoundEntry{wideData_.cFileName, wideData_.dwFileAttributes};
        // The name comes back in the ANSI code page; it is decoded with the
        // same code page it was found with, so the wide file functions reach
        // the same file.
        const std::string name = ansiData_.cFileName;
        return FoundEntry{ToWide(name.data(), name.size(), CP_ACP), ansiData_.dwFileAttributes};
    }

    bool Next() {
        const bool found = wide_ ? ::FindNextFileW(handle_.Get(), &wideData_) != FALSE
                                 : ::FindNextFileA(handle_.Get(), &ansiData_) != FALSE;
        if (!found) failed_ = GetLastError() != ERROR_NO_MORE_FILES;
        return found;
    }

  private:
    // No such folder, or nothing in it that the pattern matches.
    static bool FoundNothing(DWORD error) {
        return IsNotFound(error) || error == ERROR_NO_MORE_FILES;
    }

    bool wide_;
    bool failed_ = false;
    FindHandle handle_;
    WIN32_FIND_DATAW wideData_{};
    WIN32_FIND_DATAA ansiData_{};
};

bool IsDirectory(const FoundEntry& entry) {
    return (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsDotEntry(const std::wstring& name) { return name == L"." || name == L".."; }

// A link, junction or mount point: descending into one could lead out of the
// tree, or round in a loop.
bool IsReparsePoint(const FoundEntry& entry) {
    return (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

bool IsNtPlatform() {
    if (platformQueried) return platformIsNt;
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    // The SDK marks the call deprecated in favour of version helpers that
    // cannot tell the platform family.
#ifdef __GNUC__
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    const BOOL ok = ::GetVersionExW(&info);
#ifdef __GNUC__
#pragma GCC diagnostic pop
#endif
    if (!ok) return false;
    platformIsNt = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
    platformQueried = true;
    return platformIsNt;
}

bool PathExists(const std::wstring& path) {
    if (path.empty()) return false;
    if (path[0] != L'\\' && path.find(L':') == std::wstring::npos) return false;
    const Search search(path, IsNtPlatform());
    return search.Found();
}

bool ListFiles(const std::wstring& directory, const std::wstring& mask,
               std::vector<std::wstring>& listing, int depth, std::vector<std::wstring>* unlisted) {
    if (directory.empty() || mask.empty() || depth < 0) return false;
    std::wstring base = directory;
    AppendBackslash(base);
    const std::wstring pattern = base + mask;
    Search search(pattern, IsNtPlatform());
    if (search.Found()) {
        do {
            const FoundEntry entry = search.Current();
            if (!IsDirectory(entry)) listing.push_back(base + entry.name);
        } while (search.Next());
    }
    if (search.Failed() && unlisted != nullptr) unlisted->push_back(pattern);
    if (depth >= 1) {
        std::vector<std::wstring> subdirectories;
        ListSubdirectories(directory, subdirectories, unlisted);
        for (const std::wstring& subdirectory : subdirectories) {
            ListFiles(subdirectory, mask, listing, depth - 1, unlisted);
        }
    }
    return !listing.empty();
}

bool ListSubdirectories(const std::wstring& directory, std::vector<std::wstring>& listing,
                        std::vector<std::wstring>* unlisted) {
    std::wstring base = directory;
    AppendBackslash(base);
    const std::wstring pattern = base + L"*";
    Search search(pattern, IsNtPlatform());
    if (search.Found()) {
        do {
            const FoundEntry entry = search.Current();
            if (IsDirectory(entry) && !IsDotEntry(entry.name) && !IsReparsePoint(entry)) {
                listing.push_back(base + entry.name);
            }
        } while (search.Next());
    }
    if (search.Failed() && unlisted != nullptr) unlisted->push_back(pattern);
    return search.Found() && !listing.empty();
}

namespace detail {
void ForgetPlatformFamily() {
    platformQueried = false;
    platformIsNt = false;
}
}  // namespace detail

}  // namespace morvane
