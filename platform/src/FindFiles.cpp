// Stand-in directory search: FindFirstFileW/A, FindNextFileW/A, FindClose.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "AnsiText.h"
#include "FileTable.h"
#include "standin/DriveMap.h"
#include "standin/Faults.h"
#include "standin/FilesControl.h"

namespace standin::files {
namespace {

// Answers Win32 file searches from host directories. Opening a search reads the whole host folder,
// keeps the names that fit the mask, sorts them and stores the list under a new handle; later
// calls only step through that list until the handle is closed. The wide and ANSI entry points
// share the same templates and differ in text conversion. The handle table and its counter sit in
// one State object guarded by one mutex. Long path lookup takes no handle, but uses the same alias
// rule to turn each path component into its name on disk.
struct Entry {
    std::wstring name;
    std::wstring shortName;
    DWORD attributes;
    std::uint64_t size;
};

struct Search {
    // A sorted snapshot taken when the search opens, so files created or deleted afterwards do not
    // change what the handle returns.
    std::vector<Entry> entries;
    // Index of the entry the following Next call hands out. First sets it to 1 because it returns
    // entry 0 itself.
    std::size_t next = 0;
};

struct State {
    std::recursive_mutex mutex;
    std::map<std::uintptr_t, Search> searches;
    // Grows by 4 for each search and is not rewound by ResetState, so a handle from before a reset
    // does not come to name a newer search.
    std::uintptr_t nextHandle = 0x80000;
};

State& S() {
    // Built on first use, so it is ready even when another static initialiser gets here first.
    static State state;
    return state;
}

void ResetState() {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    S().searches.clear();
}

// The constructor of this namespace-scope object hooks ResetState up during static initialisation,
// with no explicit call needed.
struct Registration {
    Registration() { standin::RegisterReset(&ResetState); }
} registration;

// Windows' wildcard rules: '*' any run of characters, '?' exactly one, letter
// case ignored, and a '.' that only wildcards follow also matches the end of a
// name without an extension, so "*.*" and "a.*" match "a".
bool Matches(const wchar_t* mask, const wchar_t* name) {
    for (;;) {
        if (*mask == 0) return *name == 0;
        if (*mask == L'*') {
            while (*mask == L'*') ++mask;
            if (*mask == 0) return true;
            // Tries the rest of the mask on every tail of the name, the empty one included.
            // "*.txt" on "a.b.txt" fails at ".b.txt" and succeeds at ".txt".
            for (const wchar_t* rest = name;; ++rest) {
                if (Matches(mask, rest)) return true;
                if (*rest == 0) return false;
            }
        }
        // The name is used up but the mask is not. For "a.*" against "a" the dot is met here, the
        // star is skipped and the match holds; a "?" left over fails because it needs a character.
        if (*name == 0) {
            if (*mask != L'.') return false;
            const wchar_t* rest = mask + 1;
            while (*rest == L'*') ++rest;
            return *rest == 0;
        }
        if (*mask != L'?' && UpperUnit(*mask) != UpperUnit(*name)) return false;
        ++mask;
        ++name;
    }
}

bool HasWildcard(const std::wstring& mask) {
    return mask.find_first_of(L"*?") != std::wstring::npos;
}

// Puts "." first and ".." second, then sorts by upper-case units. Names that differ only in case
// count as equal, so their relative order is not fixed.
bool EntryOrder(const Entry& a, const Entry& b) {
    const auto rank = [](const Entry& e) { return e.name == L"." ? 0 : e.name == L".." ? 1 : 2; };
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    return std::lexicographical_compare(
        a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
        [](wchar_t x, wchar_t y) { return UpperUnit(x) < UpperUnit(y); });
}

// False for an entry the search does not show: like Wine, a link that leads
// nowhere is left out.
bool MakeEntry(const std::wstring& name, const std::string& host, Entry& entry) {
    Target t;
    t.host = host;
    // stat follows links, so size and type are those of the link's target, and a dangling link
    // fails here. The lstat below looks at the link itself.
    t.exists = stat(host.c_str(), &t.st) == 0;
    if (!t.exists) return false;
    struct stat own;
    t.isLink = lstat(host.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
    t.isDirectory = S_ISDIR(t.st.st_mode);
    // AttributesOf reads t, so all its fields must be filled before this. Directories report size
    // 0.
    entry = Entry{name, ShortNameOf(name), AttributesOf(t),
                  t.isDirectory ? 0 : static_cast<std::uint64_t>(t.st.st_size)};
    return true;
}

// The entries of the search for `pattern`, or a Windows error.
DWORD Collect(const std::wstring& pattern, std::vector<Entry>& out) {
    const bool verbatim = pattern.compare(0, 4, L"\\\\?\\") == 0;
    std::size_t split = pattern.find_last_of(verbatim ? L"\\" : L"\\/");
    if (split == std::wstring::npos || split < 2) {
        // "C:x" searches the drive's root; a bare name is relative.
        if (pattern.size() >= 2 && pattern[1] == L':' && !verbatim) {
            // Splitting after the colon turns "C:x" into directory "C:" and mask "x".
            split = 1;
        } else {
            return ERROR_FILE_NOT_FOUND;
        }
    }
    const std::wstring directory = pattern.substr(0, split + 1);
    std::wstring mask = pattern.substr(split + 1);
    // Trailing dots and spaces are dropped, so "name. " searches for "name". A mask of dots alone
    // is left as it is, since trimming would empty "." and "..".
    if (!verbatim && mask.find_first_not_of(L'.') != std::wstring::npos) {
        while (!mask.empty() && (mask.back() == L'.' || mask.back() == L' ')) mask.pop_back();
    }
    // A pattern that ends in a separator arrives here with no mask.
    if (mask.empty()) return ERROR_FILE_NOT_FOUND;
    if (mask.find_first_of(L"<>:\"|/\\") != std::wstring::npos) return ERROR_INVALID_NAME;
    // Resolves an invented child "x" and then cuts the last component off its host path, which
    // leaves the folder's own host path. Only the path is used, so "x" need not exist. If the cut
    // leaves nothing, the folder is the host's root.
    const std::wstring probe = directory + L"x";
    const Target dir = Resolve(probe.c_str());
    if (dir.host.empty()) return dir.error == ERROR_INVALID_NAME ? dir.error : ERROR_PATH_NOT_FOUND;
    std::string hostDir = dir.host.substr(0, dir.host.find_last_of('/'));
    if (hostDir.empty()) hostDir = "/";
    struct stat st;
    if (stat(hostDir.c_str(), &st) != 0) return ERROR_PATH_NOT_FOUND;
    // A parent that exists but is a file gives a different error from a missing parent.
    if (!S_ISDIR(st.st_mode)) return ERROR_INVALID_NAME;
    DIR* handle = opendir(hostDir.c_str());
    if (handle == nullptr) return ERROR_ACCESS_DENIED;
    const bool root = IsDriveRoot(hostDir);
    const bool wild = HasWildcard(mask);
    while (const dirent* d = readdir(handle)) {
        const std::string hostName = d->d_name;
        // A drive root lists no "." or ".." entries, though readdir returns them.
        if (root && (hostName == "." || hostName == "..")) continue;
        const std::wstring name = WideFromHost(hostName);
        bool match = wild ? Matches(mask.c_str(), name.c_str()) : NamesEqual(mask, name);
        std::wstring alias;
        // The alias is tried only for wildcard masks whose real name did not match; a plain mask
        // is compared with the real name alone.
        if (!match && wild) {
            alias = ShortNameOf(name);
            match = !alias.empty() && Matches(mask.c_str(), alias.c_str());
        }
        Entry entry;
        // The entry carries the name on disk even when the alias made the match.
        if (match && MakeEntry(name, hostDir + "/" + hostName, entry)) out.push_back(entry);
    }
    closedir(handle);
    // Success therefore means at least one entry, which First relies on when it reads entry 0.
    if (out.empty()) return ERROR_FILE_NOT_FOUND;
    std::sort(out.begin(), out.end(), EntryOrder);
    return ERROR_SUCCESS;
}

// Cuts the name to N - 1 units, so there is always room for the terminator.
template <std::size_t N>
void CopyName(const std::wstring& name, WCHAR (&target)[N]) {
    const std::size_t n = std::min(name.size(), N - 1);
    std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n), target);
    target[n] = 0;
}

// Here the limit counts converted bytes, not wide characters.
template <std::size_t N>
void CopyName(const std::wstring& name, CHAR (&target)[N]) {
    const std::string bytes = AnsiFromWide(name);
    const std::size_t n = std::min(bytes.size(), N - 1);
    std::memcpy(target, bytes.data(), n);
    target[n] = 0;
}

template <typename FindData>
void Fill(const Entry& e, FindData* data) {
    // Clears the whole structure first, so fields not set below, such as the file times, read as
    // zero.
    std::memset(data, 0, sizeof *data);
    data->dwFileAttributes = e.attributes;
    // The 64-bit size is split in two halves: 0x100000005 gives high 1 and low 5.
    data->nFileSizeHigh = static_cast<DWORD>(e.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(e.size & 0xFFFFFFFFu);
    CopyName(e.name, data->cFileName);
    CopyName(e.shortName, data->cAlternateFileName);
}

// Runs the search and returns its first entry. A handle is created only after Collect succeeds, so
// a failed call leaves nothing to close.
template <typename FindData>
HANDLE First(const std::wstring& pattern, FindData* data) {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    if (data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    Search search;
    const DWORD error = Collect(pattern, search.entries);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    // Must come before the move below, which empties the local search.
    Fill(search.entries[0], data);
    search.next = 1;
    const std::uintptr_t id = S().nextHandle;
    S().nextHandle += 4;
    S().searches[id] = std::move(search);
    SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<HANDLE>(id);
}

template <typename FindData>
BOOL Next(HANDLE handle, FindData* data) {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    const auto it = S().searches.find(reinterpret_cast<std::uintptr_t>(handle));
    // An unknown handle and a null buffer give the same error, and neither moves the search
    // forward.
    if (it == S().searches.end() || data == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Search& search = it->second;
    // The exhausted search stays in the table, so further calls get this same error until
    // FindClose removes it.
    if (search.next >= search.entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    Fill(search.entries[search.next++], data);
    return TRUE;
}

// The name on disk of the entry `component` of the host folder `hostDir`,
// matched by name or by 8.3 alias; false when there is none.
bool NameOnDisk(const std::string& hostDir, const std::wstring& component, std::wstring& name) {
    DIR* handle = opendir(hostDir.c_str());
    if (handle == nullptr) return false;
    bool found = false;
    while (const dirent* d = readdir(handle)) {
        const std::wstring candidate = WideFromHost(d->d_name);
        const std::wstring alias = ShortNameOf(candidate);
        if (NamesEqual(candidate, component) || (!alias.empty() && NamesEqual(alias, component))) {
            name = candidate;
            found = true;
            break;
        }
    }
    closedir(handle);
    return found;
}

// GetLongPathNameW's work: the root ("C:" with any \\?\ before it) as given,
// then each component by its name on disk.
DWORD LongPathOf(const std::wstring& path, std::wstring& out) {
    const std::size_t start = path.compare(0, 4, L"\\\\?\\") == 0 ? 4 : 0;
    if (path.size() < start + 3 || path[start + 1] != L':' || path[start + 2] != L'\\') {
        // Only paths on a drive: the stand-in has no network and no
        // current folder.
        return ERROR_PATH_NOT_FOUND;
    }
    // Holds "C:" without its backslash, because each component below adds its own in front.
    out = path.substr(0, start + 2);
    std::size_t at = start + 3;
    while (at <= path.size()) {
        std::size_t end = path.find(L'\\', at);
        if (end == std::wstring::npos) end = path.size();
        const std::wstring component = path.substr(at, end - at);
        const bool last = end == path.size();
        at = end + 1;
        // An empty last component comes from a trailing backslash, which adds nothing to the
        // result.
        if (component.empty() && last) break;
        // These are copied as written, with no lookup on disk.
        if (component.empty() || component == L"." || component == L"..") {
            out += L"\\" + component;
            continue;
        }
        // The folder is found through the part already rebuilt, so each lookup starts from names
        // as they are on disk.
        const std::string hostDir = HostPathOf(out + L"\\");
        std::wstring name;
        if (hostDir.empty() || !NameOnDisk(hostDir, component, name)) {
            // A missing final component is a missing file; a missing earlier one is a broken path.
            return last ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
        }
        out += L"\\" + name;
    }
    return ERROR_SUCCESS;
}

}  // namespace
}  // namespace standin::files

using namespace standin::files;

DWORD WINAPI GetLongPathNameW(LPCWSTR lpszShortPath, LPWSTR lpszLongPath, DWORD cchBuffer) {
    // When Enter returns true the call fails at once with the error from FailureError, before any
    // lock or argument check. The other entry points follow the same pattern.
    if (standin::Enter("GetLongPathNameW", Text(lpszShortPath))) {
        SetLastError(standin::FailureError(ERROR_ACCESS_DENIED));
        return 0;
    }
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    if (lpszShortPath == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wstring longPath;
    const DWORD error = LongPathOf(lpszShortPath, longPath);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return 0;
    }
    const DWORD length = static_cast<DWORD>(longPath.size());
    // A buffer that is too small gets the size needed with the terminator, and success returns the
    // length without it. For a five-character result, a buffer of 5 returns 6 and a buffer of 6
    // returns 5.
    if (lpszLongPath == nullptr || cchBuffer <= length) return length + 1;
    std::copy(longPath.begin(), longPath.end(), lpszLongPath);
    lpszLongPath[length] = 0;
    return length;
}

// Counts searches opened and not yet closed or cleared by a reset.
int standin::OpenFindHandleCount() {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    return static_cast<int>(S().searches.size());
}

HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
    if (standin::Enter("FindFirstFileW", Text(lpFileName))) {
        SetLastError(standin::FailureError(ERROR_ACCESS_DENIED));
        return INVALID_HANDLE_VALUE;
    }
    return First(Text(lpFileName), lpFindFileData);
}

BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
    if (standin::Enter("FindNextFileW")) {
        SetLastError(standin::FailureError(ERROR_ACCESS_DENIED));
        return FALSE;
    }
    return Next(hFindFile, lpFindFileData);
}

HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
    // A null pointer is replaced before conversion. Converting first also lets Enter receive the
    // pattern as wide text.
    const std::wstring pattern = WideFromAnsi(lpFileName == nullptr ? "" : lpFileName);
    if (standin::Enter("FindFirstFileA", pattern)) {
        SetLastError(standin::FailureError(ERROR_ACCESS_DENIED));
        return INVALID_HANDLE_VALUE;
    }
    // The ANSI structure type makes Fill pick the CHAR overload of CopyName.
    return First(pattern, lpFindFileData);
}

BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
    if (standin::Enter("FindNextFileA")) {
        SetLastError(standin::FailureError(ERROR_ACCESS_DENIED));
        return FALSE;
    }
    return Next(hFindFile, lpFindFileData);
}

BOOL WINAPI FindClose(HANDLE hFindFile) {
    if (standin::Enter("FindClose")) {
        SetLastError(standin::FailureError(ERROR_INVALID_HANDLE));
        return FALSE;
    }
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    // Erasing frees the stored entries too. Closing the same handle twice finds nothing the second
    // time and fails.
    if (S().searches.erase(reinterpret_cast<std::uintptr_t>(hFindFile)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
