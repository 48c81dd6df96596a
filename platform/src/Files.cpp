// Stand-in file handles, attributes, copy and delete over the host file system.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "FileTable.h"
#include "standin/DriveMap.h"
#include "standin/Faults.h"
#include "standin/FilesControl.h"
#include "standin/Security.h"

namespace standin::files {
namespace {

struct FileKey {
    dev_t dev;
    ino_t ino;
    bool operator<(const FileKey& o) const { return dev != o.dev ? dev < o.dev : ino < o.ino; }
};

FileKey KeyOf(const struct stat& st) { return FileKey{st.st_dev, st.st_ino}; }

// The rights that share modes govern, as Windows groups them: reading the
// data, writing or appending to it, and deleting. Rights to the attributes
// alone take part in no sharing check.
constexpr DWORD kReadsData = GENERIC_READ | FILE_READ_DATA;
constexpr DWORD kWritesData = GENERIC_WRITE | FILE_WRITE_DATA | FILE_APPEND_DATA;
// Writing anywhere in the file, not only at its end.
constexpr DWORD kWritesAnywhere = GENERIC_WRITE | FILE_WRITE_DATA;

struct OpenInstance {
    FileKey key;
    DWORD access;
    DWORD share;
};

struct OpenFile {
    int fd;
    OpenInstance instance;
    bool deleteOnClose = false;
    // Opened with FILE_FLAG_OPEN_REPARSE_POINT on a link: the link's own
    // identity, whose owner the handle tells (Security.cpp).
    bool onLink = false;
    FileKey link{};
};

struct State {
    std::recursive_mutex mutex;
    std::map<std::uintptr_t, OpenFile> handles;
    std::uintptr_t nextHandle = 0x1000;
    std::vector<std::pair<std::wstring, OpenInstance>> holds;
    std::map<FileKey, DWORD> extraAttributes;
    // Bytes WriteFile may still write; none: no limit.
    std::optional<std::uint64_t> diskSpace;
    std::vector<standin::PendingMove> pendingMoves;
    // CutCopiesShort: how many bytes each of the next `cutCopies` copies writes.
    std::uint64_t cutCopyBytes = 0;
    int cutCopies = 0;
};

State& S() {
    static State state;
    return state;
}

void ResetState() {
    State& s = S();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    for (auto& h : s.handles) close(h.second.fd);
    s.handles.clear();
    s.holds.clear();
    s.extraAttributes.clear();
    s.diskSpace.reset();
    s.pendingMoves.clear();
    s.cutCopies = 0;
}

struct Registration {
    Registration() { standin::RegisterReset(&ResetState); }
} registration;

std::vector<OpenInstance> InstancesOf(const FileKey& key) {
    State& s = S();
    std::vector<OpenInstance> out;
    for (const auto& h : s.handles) {
        if (!(h.second.instance.key < key) && !(key < h.second.instance.key)) {
            out.push_back(h.second.instance);
        }
    }
    for (const auto& h : s.holds) {
        if (!(h.second.key < key) && !(key < h.second.key)) out.push_back(h.second);
    }
    return out;
}

// Sets the last error a failing call leaves and gives its failure result,
// so that a check reads as one line: `if (...) return Fail(error, FALSE);`.
template <typename Result>
Result Fail(DWORD error, Result result) {
    SetLastError(error);
    return result;
}

// The error of a path that names nothing: why it cannot be used, or that
// nothing is there.
DWORD MissingError(const Target& t) { return t.host.empty() ? t.error : ERROR_FILE_NOT_FOUND; }

OpenFile* Find(HANDLE handle) {
    const auto it = S().handles.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == S().handles.end() ? nullptr : &it->second;
}

// Where a host link finally leads; the path itself when it is no link.
std::string LinkTargetOf(const std::string& host) {
    char resolved[PATH_MAX];
    return realpath(host.c_str(), resolved) != nullptr ? std::string(resolved) : host;
}

// The open file behind `handle` when a ReadFile or WriteFile call on it may go
// ahead: a known handle, no overlapped transfer, a count to report into, a
// buffer for a non-empty transfer, and the handle opened with `access`.
// Otherwise null, with the last error Windows gives for the first failed
// check. The caller holds the lock.
OpenFile* FileForTransfer(HANDLE handle, const void* buffer, DWORD count, const DWORD* done,
                          const OVERLAPPED* overlapped, DWORD access) {
    OpenFile* const file = Find(handle);
    if (file == nullptr) return Fail(ERROR_INVALID_HANDLE, nullptr);
    if (overlapped != nullptr || done == nullptr || (buffer == nullptr && count > 0))
        return Fail(ERROR_INVALID_PARAMETER, nullptr);
    if (!(file->instance.access & access)) return Fail(ERROR_ACCESS_DENIED, nullptr);
    return file;
}

bool HasForbiddenCharacter(const std::wstring& path, std::size_t from) {
    for (std::size_t i = from; i < path.size(); ++i) {
        const wchar_t c = path[i];
        if (c == L'<' || c == L'>' || c == L':' || c == L'"' || c == L'|' || c == L'?' ||
            c == L'*' || (c > 0 && c < 0x20)) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::recursive_mutex& FilesMutex() { return S().mutex; }

std::wstring Text(LPCWSTR s) { return s == nullptr ? std::wstring() : std::wstring(s); }

bool OwnedObjectOf(HANDLE handle, dev_t& device, ino_t& inode) {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    const OpenFile* file = Find(handle);
    if (file == nullptr) return false;
    const FileKey key = file->onLink ? file->link : file->instance.key;
    device = key.dev;
    inode = key.ino;
    return true;
}

bool ResolvedHostPathOf(HANDLE handle, std::string& host) {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    const OpenFile* file = Find(handle);
    if (file == nullptr) return false;
    const std::string fdPath = "/proc/self/fd/" + std::to_string(file->fd);
    char resolved[PATH_MAX];
    if (realpath(fdPath.c_str(), resolved) == nullptr) return false;
    host = resolved;
    return true;
}

Target Resolve(LPCWSTR pathText) {
    Target t;
    const std::wstring path = Text(pathText);
    std::size_t start = path.compare(0, 4, L"\\\\?\\") == 0 ? 4 : 0;
    if (path.size() >= start + 2 && path[start + 1] == L':') start += 2;
    if (path.empty()) {
        t.error = ERROR_PATH_NOT_FOUND;
        return t;
    }
    if (HasForbiddenCharacter(path, start)) {
        t.error = ERROR_INVALID_NAME;
        return t;
    }
    t.host = HostPathOf(path);
    if (t.host.empty()) {
        t.error = path.compare(0, 2, L"\\\\") == 0 ? ERROR_BAD_NETPATH : ERROR_PATH_NOT_FOUND;
        return t;
    }
    struct stat own;
    t.isLink = lstat(t.host.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
    if (stat(t.host.c_str(), &t.st) == 0) {
        t.exists = true;
        t.isDirectory = S_ISDIR(t.st.st_mode);
        return t;
    }
    const std::size_t slash = t.host.find_last_of('/');
    struct stat parent;
    const std::string parentPath = slash == 0 ? "/" : t.host.substr(0, slash);
    if (slash == std::string::npos || stat(parentPath.c_str(), &parent) != 0 ||
        !S_ISDIR(parent.st_mode)) {
        t.error = ERROR_PATH_NOT_FOUND;
        t.host.clear();
    }
    return t;
}

bool SharingAllows(const struct stat& st, DWORD access, DWORD share) {
    const bool wantsRead = (access & kReadsData) != 0;
    const bool wantsWrite = (access & kWritesData) != 0;
    const bool wantsDelete = (access & DELETE) != 0;
    // An open for the attributes alone is checked against no share mode.
    if (!wantsRead && !wantsWrite && !wantsDelete) return true;
    for (const OpenInstance& other : InstancesOf(KeyOf(st))) {
        const bool otherReads = (other.access & kReadsData) != 0;
        const bool otherWrites = (other.access & kWritesData) != 0;
        const bool otherDeletes = (other.access & DELETE) != 0;
        if (wantsRead && !(other.share & FILE_SHARE_READ)) return false;
        if (wantsWrite && !(other.share & FILE_SHARE_WRITE)) return false;
        if (wantsDelete && !(other.share & FILE_SHARE_DELETE)) return false;
        if (otherReads && !(share & FILE_SHARE_READ)) return false;
        if (otherWrites && !(share & FILE_SHARE_WRITE)) return false;
        if (otherDeletes && !(share & FILE_SHARE_DELETE)) return false;
    }
    return true;
}

bool IsOpen(const struct stat& st) {
    for (const OpenInstance& other : InstancesOf(KeyOf(st))) {
        if (!(other.share & FILE_SHARE_DELETE)) return true;
    }
    return false;
}

bool FolderHeldBelow(const std::string& host) {
    char resolved[PATH_MAX];
    if (realpath(host.c_str(), resolved) == nullptr) return false;
    const std::string prefix = std::string(resolved) + "/";
    for (const auto& h : S().handles) {
        if (h.second.instance.share & FILE_SHARE_DELETE) continue;
        struct stat st;
        if (fstat(h.second.fd, &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        std::string path;
        if (!ResolvedHostPathOf(reinterpret_cast<HANDLE>(h.first), path)) continue;
        if (path.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
}

bool IsReadOnly(const struct stat& st) { return !S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR); }

void SetReadOnly(const std::string& host, bool readOnly) {
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return;
    const mode_t mode =
        readOnly ? (st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (st.st_mode | S_IWUSR);
    chmod(host.c_str(), mode & 07777);
}

DWORD AttributesOf(const Target& target) {
    // As Wine shows host links: a link to a directory is a reparse point, a
    // link to a file shows only its target.
    if (target.isDirectory) {
        return target.isLink ? FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT
                             : FILE_ATTRIBUTE_DIRECTORY;
    }
    const auto it = S().extraAttributes.find(KeyOf(target.st));
    DWORD attributes = it == S().extraAttributes.end() ? FILE_ATTRIBUTE_ARCHIVE : it->second;
    if (IsReadOnly(target.st)) attributes |= FILE_ATTRIBUTE_READONLY;
    if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
    return attributes;
}

void ForgetAttributes(const struct stat& st) { S().extraAttributes.erase(KeyOf(st)); }

}  // namespace standin::files

using namespace standin::files;

namespace standin {

bool HoldFileOpen(const std::wstring& path) {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    const Target t = Resolve(path.c_str());
    if (!t.exists) return false;
    S().holds.push_back({path, OpenInstance{KeyOf(t.st), GENERIC_READ | GENERIC_WRITE, 0}});
    return true;
}

void ReleaseFile(const std::wstring& path) {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    auto& holds = S().holds;
    for (auto it = holds.begin(); it != holds.end();) {
        it = NamesEqual(it->first, path) ? holds.erase(it) : it + 1;
    }
}

void LimitDiskSpace(std::uint64_t bytes) {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    S().diskSpace = bytes;
}

std::vector<PendingMove> PendingMoves() {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    return S().pendingMoves;
}

int PerformPendingMoves() {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    S().holds.clear();
    int made = 0;
    for (const PendingMove& move : S().pendingMoves) {
        const Target from = Resolve(move.from.c_str());
        if (!from.exists) continue;
        if (move.to.empty()) {
            if (unlink(from.host.c_str()) == 0) ++made;
            continue;
        }
        const Target to = Resolve(move.to.c_str());
        if (to.host.empty() || (to.exists && (move.flags & MOVEFILE_REPLACE_EXISTING) == 0)) {
            continue;
        }
        if (rename(from.host.c_str(), to.host.c_str()) == 0) ++made;
    }
    S().pendingMoves.clear();
    return made;
}

void CutCopiesShort(std::uint64_t bytes, int count) {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    S().cutCopyBytes = bytes;
    S().cutCopies = count;
}

int OpenFileHandleCount() {
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    return static_cast<int>(S().handles.size());
}

}  // namespace standin

HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE) {
    if (standin::Enter("CreateFileW", Text(lpFileName)))
        return Fail(standin::FailureError(ERROR_ACCESS_DENIED), INVALID_HANDLE_VALUE);
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    if (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING ||
        (dwCreationDisposition == TRUNCATE_EXISTING && !(dwDesiredAccess & GENERIC_WRITE)))
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    const Target t = Resolve(lpFileName);
    if (t.host.empty()) return Fail(t.error, INVALID_HANDLE_VALUE);
    // Only backup semantics open a directory, and only as it is.
    const bool directory = t.isDirectory && (dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS);
    if (t.isDirectory &&
        (!directory || dwCreationDisposition == CREATE_NEW ||
         dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING ||
         (dwDesiredAccess & kWritesData)))
        return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    const bool mustExist =
        dwCreationDisposition == OPEN_EXISTING || dwCreationDisposition == TRUNCATE_EXISTING;
    if (!t.exists && mustExist) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    if (t.exists && dwCreationDisposition == CREATE_NEW)
        return Fail(ERROR_FILE_EXISTS, INVALID_HANDLE_VALUE);
    const bool truncates =
        dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING;
    if (t.exists && IsReadOnly(t.st) && ((dwDesiredAccess & kWritesData) || truncates))
        return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    if (t.exists && !SharingAllows(t.st, dwDesiredAccess, dwShareMode))
        return Fail(ERROR_SHARING_VIOLATION, INVALID_HANDLE_VALUE);
    int flags = (dwDesiredAccess & kWritesData) ? O_RDWR : O_RDONLY;
    if ((dwDesiredAccess & kWritesData) && !(dwDesiredAccess & kWritesAnywhere)) flags |= O_APPEND;
    if (directory) flags |= O_DIRECTORY;
    // A new file is made exclusively, so CREATE_NEW through a link that
    // leads nowhere finds the link there, as on Wine.
    if (!t.exists) flags |= dwCreationDisposition == CREATE_NEW ? O_CREAT | O_EXCL : O_CREAT;
    if (t.exists && truncates) flags |= O_TRUNC;
    const int fd = open(t.host.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0)
        return Fail(errno == ENOENT   ? ERROR_PATH_NOT_FOUND
                    : errno == EEXIST ? ERROR_FILE_EXISTS
                                      : ERROR_ACCESS_DENIED,
                    INVALID_HANDLE_VALUE);
    struct stat st;
    fstat(fd, &st);
    if (!t.exists) {
        ForgetAttributes(st);
        if (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) SetReadOnly(t.host, true);
    }
    const std::uintptr_t id = S().nextHandle;
    S().nextHandle += 4;
    OpenFile opened{fd, {KeyOf(st), dwDesiredAccess, dwShareMode}};
    struct stat own;
    if (t.isLink && (dwFlagsAndAttributes & FILE_FLAG_OPEN_REPARSE_POINT) &&
        lstat(t.host.c_str(), &own) == 0) {
        opened.onLink = true;
        opened.link = KeyOf(own);
    }
    S().handles[id] = opened;
    // Like Windows: success on an existing file under CREATE_ALWAYS or
    // OPEN_ALWAYS says so in the last error.
    const bool always =
        dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS;
    // Wine says so too when it created the target of a link that led nowhere.
    SetLastError((t.exists || t.isLink) && always ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return reinterpret_cast<HANDLE>(id);
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                     LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesRead != nullptr) *lpNumberOfBytesRead = 0;
    if (standin::Enter("ReadFile", std::to_wstring(nNumberOfBytesToRead)))
        return Fail(standin::FailureError(ERROR_READ_FAULT), FALSE);
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    OpenFile* const file = FileForTransfer(hFile, lpBuffer, nNumberOfBytesToRead,
                                           lpNumberOfBytesRead, lpOverlapped, kReadsData);
    if (file == nullptr) return FALSE;
    DWORD total = 0;
    char* out = static_cast<char*>(lpBuffer);
    while (total < nNumberOfBytesToRead) {
        const ssize_t n = read(file->fd, out + total, nNumberOfBytesToRead - total);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Fail(ERROR_READ_FAULT, FALSE);
        if (n == 0) break;
        total += static_cast<DWORD>(n);
    }
    *lpNumberOfBytesRead = total;
    return TRUE;
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                      LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = 0;
    if (standin::Enter("WriteFile", std::to_wstring(nNumberOfBytesToWrite)))
        return Fail(standin::FailureError(ERROR_DISK_FULL), FALSE);
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    OpenFile* const file = FileForTransfer(hFile, lpBuffer, nNumberOfBytesToWrite,
                                           lpNumberOfBytesWritten, lpOverlapped, kWritesData);
    if (file == nullptr) return FALSE;
    DWORD wanted = nNumberOfBytesToWrite;
    // Only bytes past the file's end take space: the bytes written over are
    // the file's own.
    std::uint64_t inside = 0;
    if (S().diskSpace.has_value()) {
        struct stat st;
        const off_t at = lseek(file->fd, 0, SEEK_CUR);
        if (at >= 0 && fstat(file->fd, &st) == 0 && st.st_size > at) {
            inside = std::min<std::uint64_t>(wanted, static_cast<std::uint64_t>(st.st_size - at));
        }
        if (*S().diskSpace == 0 && wanted > inside) {
            if (inside == 0) return Fail(ERROR_DISK_FULL, FALSE);
            wanted = static_cast<DWORD>(inside);
        } else {
            wanted = static_cast<DWORD>(std::min<std::uint64_t>(wanted, inside + *S().diskSpace));
        }
    }
    DWORD total = 0;
    const char* in = static_cast<const char*>(lpBuffer);
    while (total < wanted) {
        const ssize_t n = write(file->fd, in + total, wanted - total);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *lpNumberOfBytesWritten = total;
            SetLastError(ERROR_DISK_FULL);
            return FALSE;
        }
        total += static_cast<DWORD>(n);
    }
    if (S().diskSpace.has_value()) *S().diskSpace -= total > inside ? total - inside : 0;
    *lpNumberOfBytesWritten = total;
    return TRUE;
}

BOOL WINAPI SetEndOfFile(HANDLE hFile) {
    if (standin::Enter("SetEndOfFile"))
        return Fail(standin::FailureError(ERROR_ACCESS_DENIED), FALSE);
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    OpenFile* const file = Find(hFile);
    if (file == nullptr) return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (!(file->instance.access & kWritesAnywhere)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    const off_t at = lseek(file->fd, 0, SEEK_CUR);
    if (at < 0 || ftruncate(file->fd, at) != 0) return Fail(ERROR_DISK_FULL, FALSE);
    return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
    if (standin::Enter("GetFileSize"))
        return Fail(standin::FailureError(ERROR_ACCESS_DENIED), INVALID_FILE_SIZE);
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    OpenFile* file = Find(hFile);
    struct stat st;
    if (file == nullptr || fstat(file->fd, &st) != 0)
        return Fail(ERROR_INVALID_HANDLE, INVALID_FILE_SIZE);
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    if (lpFileSizeHigh != nullptr) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
    // A low part of all ones is INVALID_FILE_SIZE; a caller tells it from a
    // failure by the last error, as on Windows.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

BOOL WINAPI CloseHandle(HANDLE hObject) {
    if (standin::Enter("CloseHandle"))
        return Fail(standin::FailureError(ERROR_INVALID_HANDLE), FALSE);
    // Thread handles belong to the thread stand-in (standin/Threads.h).
    if (standin::CloseThreadHandle(hObject)) return TRUE;
    if (standin::CloseTokenHandle(hObject)) return TRUE;
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    const auto it = S().handles.find(reinterpret_cast<std::uintptr_t>(hObject));
    if (it == S().handles.end()) return Fail(ERROR_INVALID_HANDLE, FALSE);
    // A file marked for deletion goes with its handle, by its resolved name.
    std::string doomed;
    struct stat st {};
    if (it->second.deleteOnClose &&
        (!ResolvedHostPathOf(hObject, doomed) || fstat(it->second.fd, &st) != 0)) {
        doomed.clear();
    }
    close(it->second.fd);
    S().handles.erase(it);
    if (!doomed.empty() && unlink(doomed.c_str()) == 0) ForgetAttributes(st);
    return TRUE;
}

namespace {

// 100 ns ticks between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kEpochTicks = 116444736000000000LL;

std::int64_t TicksOf(const struct timespec& t) {
    return kEpochTicks + static_cast<std::int64_t>(t.tv_sec) * 10000000 + t.tv_nsec / 100;
}

struct timespec TimeOfTicks(std::int64_t ticks) {
    const std::int64_t since = ticks - kEpochTicks;
    struct timespec t {};
    t.tv_sec = static_cast<time_t>(since / 10000000);
    t.tv_nsec = static_cast<long>((since % 10000000) * 100);
    return t;
}

BOOL SetDisposition(OpenFile& file, const struct stat& st, const FILE_DISPOSITION_INFO& info) {
    if (!(file.instance.access & DELETE)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    const bool doDelete = info.DeleteFile != 0;
    if (doDelete && (S_ISDIR(st.st_mode) || IsReadOnly(st)))
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    file.deleteOnClose = doDelete;
    return TRUE;
}

BOOL SetBasic(HANDLE handle, OpenFile& file, const struct stat& st, const FILE_BASIC_INFO& info) {
    if (!(file.instance.access & (GENERIC_WRITE | FILE_WRITE_ATTRIBUTES)))
        return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (info.LastWriteTime.QuadPart != 0) {
        const struct timespec times[2] = {{0, UTIME_OMIT},
                                          TimeOfTicks(info.LastWriteTime.QuadPart)};
        if (futimens(file.fd, times) != 0) return Fail(ERROR_ACCESS_DENIED, FALSE);
    }
    if (info.FileAttributes != 0 && !S_ISDIR(st.st_mode)) {
        std::string host;
        if (!ResolvedHostPathOf(handle, host)) return Fail(ERROR_INVALID_HANDLE, FALSE);
        constexpr DWORD kKept =
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
        S().extraAttributes[KeyOf(st)] = info.FileAttributes & kKept;
        SetReadOnly(host, (info.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0);
    }
    return TRUE;
}

}  // namespace

BOOL WINAPI SetFileInformationByHandle(HANDLE hFile, FILE_INFO_BY_HANDLE_CLASS FileInformationClass,
                                       LPVOID lpFileInformation, DWORD dwBufferSize) {
    if (standin::Enter("SetFileInformationByHandle", std::to_wstring(FileInformationClass)))
        return Fail(standin::FailureError(ERROR_ACCESS_DENIED), FALSE);
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    OpenFile* const file = Find(hFile);
    if (file == nullptr) return Fail(ERROR_INVALID_HANDLE, FALSE);
    struct stat st;
    if (fstat(file->fd, &st) != 0) return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (lpFileInformation == nullptr) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (FileInformationClass == FileDispositionInfo &&
        dwBufferSize >= sizeof(FILE_DISPOSITION_INFO)) {
        return SetDisposition(*file, st, *static_cast<FILE_DISPOSITION_INFO*>(lpFileInformation));
    }
    if (FileInformationClass == FileBasicInfo && dwBufferSize >= sizeof(FILE_BASIC_INFO)) {
        return SetBasic(hFile, *file, st, *static_cast<FILE_BASIC_INFO*>(lpFileInformation));
    }
    return Fail(ERROR_INVALID_PARAMETER, FALSE);
}

BOOL WINAPI GetFileInformationByHandleEx(HANDLE hFile,
                                         FILE_INFO_BY_HANDLE_CLASS FileInformationClass,
                                         LPVOID lpFileInformation, DWORD dwBufferSize) {
    if (standin::Enter("GetFileInformationByHandleEx"))
        return Fail(standin::FailureError(ERROR_ACCESS_DENIED), FALSE);
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    OpenFile* const file = Find(hFile);
    if (file == nullptr) return Fail(ERROR_INVALID_HANDLE, FALSE);
    const bool basic =
        FileInformationClass == FileBasicInfo && dwBufferSize >= sizeof(FILE_BASIC_INFO);
    const bool standard =
        FileInformationClass == FileStandardInfo && dwBufferSize >= sizeof(FILE_STANDARD_INFO);
    if ((!basic && !standard) || lpFileInformation == nullptr)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    Target t;
    if (fstat(file->fd, &t.st) != 0) return Fail(ERROR_INVALID_HANDLE, FALSE);
    t.exists = true;
    t.isDirectory = S_ISDIR(t.st.st_mode);
    if (standard) {
        FILE_STANDARD_INFO info{};
        const std::int64_t size = t.isDirectory ? 0 : static_cast<std::int64_t>(t.st.st_size);
        info.EndOfFile.QuadPart = size;
        info.AllocationSize.QuadPart = (size + 4095) / 4096 * 4096;
        info.NumberOfLinks = static_cast<DWORD>(t.st.st_nlink);
        info.Directory = t.isDirectory ? 1 : 0;
        *static_cast<FILE_STANDARD_INFO*>(lpFileInformation) = info;
        return TRUE;
    }
    FILE_BASIC_INFO info{};
    const std::int64_t written = TicksOf(t.st.st_mtim);
    info.CreationTime.QuadPart = written;
    info.LastAccessTime.QuadPart = written;
    info.LastWriteTime.QuadPart = written;
    info.ChangeTime.QuadPart = written;
    info.FileAttributes = AttributesOf(t);
    *static_cast<FILE_BASIC_INFO*>(lpFileInformation) = info;
    return TRUE;
}

BOOL WINAPI GetFileInformationByHandle(HANDLE hFile,
                                       LPBY_HANDLE_FILE_INFORMATION lpFileInformation) {
    if (standin::Enter("GetFileInformationByHandle"))
        return Fail(standin::FailureError(ERROR_ACCESS_DENIED), FALSE);
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    OpenFile* const file = Find(hFile);
    if (file == nullptr) return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (lpFileInformation == nullptr) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    Target t;
    if (fstat(file->fd, &t.st) != 0) return Fail(ERROR_INVALID_HANDLE, FALSE);
    t.exists = true;
    t.isDirectory = S_ISDIR(t.st.st_mode);
    BY_HANDLE_FILE_INFORMATION info{};
    info.dwFileAttributes = AttributesOf(t);
    const std::uint64_t written = static_cast<std::uint64_t>(TicksOf(t.st.st_mtim));
    const FILETIME time{static_cast<DWORD>(written & 0xFFFFFFFFu),
                        static_cast<DWORD>(written >> 32)};
    info.ftCreationTime = time;
    info.ftLastAccessTime = time;
    info.ftLastWriteTime = time;
    info.dwVolumeSerialNumber = static_cast<DWORD>(t.st.st_dev);
    const std::uint64_t size = t.isDirectory ? 0 : static_cast<std::uint64_t>(t.st.st_size);
    info.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    info.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    info.nNumberOfLinks = static_cast<DWORD>(t.st.st_nlink);
    const std::uint64_t index = static_cast<std::uint64_t>(t.st.st_ino);
    info.nFileIndexHigh = static_cast<DWORD>(index >> 32);
    info.nFileIndexLow = static_cast<DWORD>(index & 0xFFFFFFFFu);
    *lpFileInformation = info;
    return TRUE;
}

BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove,
                             LARGE_INTEGER* lpNewFilePointer, DWORD dwMoveMethod) {
    if (standin::Enter("SetFilePointerEx"))
        return Fail(standin::FailureError(ERROR_ACCESS_DENIED), FALSE);
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    OpenFile* const file = Find(hFile);
    if (file == nullptr) return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (dwMoveMethod > FILE_END) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    const int whence = dwMoveMethod == FILE_BEGIN     ? SEEK_SET
                       : dwMoveMethod == FILE_CURRENT ? SEEK_CUR
                                                      : SEEK_END;
    const off_t base = whence == SEEK_SET ? 0 : lseek(file->fd, 0, whence);
    if (base < 0) return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (static_cast<std::int64_t>(base) + liDistanceToMove.QuadPart < 0)
        return Fail(ERROR_NEGATIVE_SEEK, FALSE);
    const off_t at =
        lseek(file->fd, static_cast<off_t>(base + liDistanceToMove.QuadPart), SEEK_SET);
    if (at < 0) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (lpNewFilePointer != nullptr) lpNewFilePointer->QuadPart = at;
    return TRUE;
}

HANDLE WINAPI ReOpenFile(HANDLE hOriginal, DWORD dwDesiredAccess, DWORD dwShareMode,
                         DWORD dwFlagsAndAttributes) {
    if (standin::Enter("ReOpenFile"))
        return Fail(standin::FailureError(ERROR_ACCESS_DENIED), INVALID_HANDLE_VALUE);
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    OpenFile* const original = Find(hOriginal);
    if (original == nullptr) return Fail(ERROR_INVALID_HANDLE, INVALID_HANDLE_VALUE);
    struct stat st;
    if (fstat(original->fd, &st) != 0) return Fail(ERROR_INVALID_HANDLE, INVALID_HANDLE_VALUE);
    if (S_ISDIR(st.st_mode) && (dwDesiredAccess & kWritesData))
        return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    if (IsReadOnly(st) && (dwDesiredAccess & kWritesData))
        return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    if (!SharingAllows(st, dwDesiredAccess, dwShareMode))
        return Fail(ERROR_SHARING_VIOLATION, INVALID_HANDLE_VALUE);
    // The same inode, whatever its name has become.
    const std::string fdPath = "/proc/self/fd/" + std::to_string(original->fd);
    int flags = (dwDesiredAccess & kWritesData) ? O_RDWR : O_RDONLY;
    if ((dwDesiredAccess & kWritesData) && !(dwDesiredAccess & kWritesAnywhere)) flags |= O_APPEND;
    if (S_ISDIR(st.st_mode)) flags = O_RDONLY | O_DIRECTORY;
    (void)dwFlagsAndAttributes;
    const int fd = open(fdPath.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    const std::uintptr_t id = S().nextHandle;
    S().nextHandle += 4;
    S().handles[id] = OpenFile{fd, {KeyOf(st), dwDesiredAccess, dwShareMode}};
    SetLastError(ERROR_SUCCESS);
    return reinterpret_cast<HANDLE>(id);
}

DWORD WINAPI GetFileAttributesW(LPCWSTR lpFileName) {
    if (standin::Enter("GetFileAttributesW", Text(lpFileName)))
        return Fail(standin::FailureError(ERROR_ACCESS_DENIED), INVALID_FILE_ATTRIBUTES);
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    const Target t = Resolve(lpFileName);
    if (!t.exists) return Fail(MissingError(t), INVALID_FILE_ATTRIBUTES);
    return AttributesOf(t);
}

BOOL WINAPI SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
    if (standin::Enter("SetFileAttributesW",
                       Text(lpFileName) + L" " + std::to_wstring(dwFileAttributes)))
        return Fail(standin::FailureError(ERROR_ACCESS_DENIED), FALSE);
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    const Target t = Resolve(lpFileName);
    if (!t.exists) return Fail(MissingError(t), FALSE);
    if (t.isDirectory) return TRUE;
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    S().extraAttributes[standin::files::KeyOf(t.st)] = dwFileAttributes & kKept;
    SetReadOnly(t.host, (dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0);
    return TRUE;
}

BOOL WINAPI CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
    if (standin::Enter("CopyFileW", Text(lpExistingFileName) + L" " + Text(lpNewFileName) +
                                        (bFailIfExists ? L" 1" : L" 0")))
        return Fail(standin::FailureError(ERROR_ACCESS_DENIED), FALSE);
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    const Target from = Resolve(lpExistingFileName);
    if (!from.exists) return Fail(MissingError(from), FALSE);
    if (from.isDirectory) return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (!SharingAllows(from.st, GENERIC_READ, FILE_SHARE_READ))
        return Fail(ERROR_SHARING_VIOLATION, FALSE);
    const Target to = Resolve(lpNewFileName);
    if (to.host.empty()) return Fail(to.error, FALSE);
    if (to.exists) {
        if (bFailIfExists) return Fail(ERROR_FILE_EXISTS, FALSE);
        if (to.isDirectory || IsReadOnly(to.st)) return Fail(ERROR_ACCESS_DENIED, FALSE);
        if (!SharingAllows(to.st, GENERIC_WRITE, 0)) return Fail(ERROR_SHARING_VIOLATION, FALSE);
        if (to.st.st_dev == from.st.st_dev && to.st.st_ino == from.st.st_ino)
            return Fail(ERROR_SHARING_VIOLATION, FALSE);
    }
    // A copy cut short by CutCopiesShort writes this many bytes at most, as
    // a disk that fills up on the way does, and leaves them behind.
    const bool cut = S().cutCopies > 0;
    if (cut) --S().cutCopies;
    std::uint64_t room = cut ? S().cutCopyBytes : UINT64_MAX;
    const int in = open(from.host.c_str(), O_RDONLY | O_CLOEXEC);
    // Fail-if-exists creates exclusively: a link that leads nowhere is there.
    const int out =
        open(to.host.c_str(),
             O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (bFailIfExists ? O_EXCL : 0), 0666);
    if (out < 0 && errno == EEXIST) {
        if (in >= 0) close(in);
        SetLastError(ERROR_FILE_EXISTS);
        return FALSE;
    }
    bool ok = in >= 0 && out >= 0;
    bool full = false;
    char buffer[65536];
    while (ok) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        const std::size_t fits =
            static_cast<std::size_t>(std::min<std::uint64_t>(room, static_cast<std::uint64_t>(n)));
        ok = write(out, buffer, fits) == static_cast<ssize_t>(fits);
        room -= fits;
        if (ok && fits < static_cast<std::size_t>(n)) {
            ok = false;
            full = true;
        }
    }
    if (in >= 0) close(in);
    if (out >= 0) close(out);
    if (!ok) return Fail(full ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED, FALSE);
    // The copy takes the source's attributes, read-only included, as on Windows.
    struct stat copied;
    if (stat(to.host.c_str(), &copied) == 0) {
        const auto it = S().extraAttributes.find(standin::files::KeyOf(from.st));
        if (it != S().extraAttributes.end()) {
            S().extraAttributes[standin::files::KeyOf(copied)] = it->second;
        } else {
            ForgetAttributes(copied);
        }
    }
    SetReadOnly(to.host, IsReadOnly(from.st));
    return TRUE;
}

BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) {
    if (standin::Enter("DeleteFileW", Text(lpFileName)))
        return Fail(standin::FailureError(ERROR_ACCESS_DENIED), FALSE);
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    const Target t = Resolve(lpFileName);
    if (!t.exists) return Fail(MissingError(t), FALSE);
    if (t.isDirectory || IsReadOnly(t.st)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (IsOpen(t.st)) return Fail(ERROR_SHARING_VIOLATION, FALSE);
    // Wine deletes what a link to a file leads to, not the link.
    if (unlink(LinkTargetOf(t.host).c_str()) != 0) return Fail(ERROR_ACCESS_DENIED, FALSE);
    ForgetAttributes(t.st);
    return TRUE;
}

BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
    if (standin::Enter("MoveFileExW", Text(lpExistingFileName) + L" " + Text(lpNewFileName) + L" " +
                                          std::to_wstring(dwFlags))) {
        SetLastError(standin::FailureError(ERROR_ACCESS_DENIED));
        return FALSE;
    }
    std::lock_guard<std::recursive_mutex> lock(S().mutex);
    const Target from = Resolve(lpExistingFileName);
    if (from.host.empty()) {
        SetLastError(from.error);
        return FALSE;
    }
    if (dwFlags & MOVEFILE_DELAY_UNTIL_REBOOT) {
        if (lpNewFileName != nullptr && Resolve(lpNewFileName).host.empty()) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return FALSE;
        }
        S().pendingMoves.push_back({Text(lpExistingFileName), Text(lpNewFileName), dwFlags});
        return TRUE;
    }
    if (from.exists && from.isDirectory) return MoveFolder(from, lpNewFileName, dwFlags);
    if (!from.exists) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (IsOpen(from.st)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    const Target to = Resolve(lpNewFileName);
    if (to.host.empty()) {
        SetLastError(lpNewFileName == nullptr ? ERROR_INVALID_PARAMETER : to.error);
        return FALSE;
    }
    if (to.exists) {
        if ((dwFlags & MOVEFILE_REPLACE_EXISTING) == 0) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        if (to.isDirectory || IsReadOnly(to.st)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (IsOpen(to.st)) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
    }
    if (rename(from.host.c_str(), to.host.c_str()) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}
