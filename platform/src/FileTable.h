// Shared state of the stand-in file services: the open instances of every host
// file (handles and "other process" holds) and the attributes that the host
// file system does not keep. Internal to platform/src.
#pragma once

#include <sys/stat.h>

#include <mutex>
#include <string>

#include "standin/Files.h"

namespace standin::files {

// Where a Windows path leads on the host, and why it cannot be used.
struct Target {
    std::string host;     // empty when unusable
    DWORD error = 0;      // the Windows error when unusable
    bool exists = false;  // something is at `host`
    bool isDirectory = false;
    // `host` itself is a symbolic link (st describes what it leads to; a link
    // that leads nowhere does not exist).
    bool isLink = false;
    struct stat st {};
};

// Resolves a Windows path of a file (not a mask). Fails with
// ERROR_INVALID_NAME for characters Windows forbids, ERROR_PATH_NOT_FOUND for
// an unmapped drive, a relative path or a missing parent folder.
Target Resolve(LPCWSTR path);

// The lock every call of the file services holds while it looks at or
// changes the shared state.
std::recursive_mutex& FilesMutex();

// Whether an open for `access` with `share` is compatible with every open
// instance of the file identified by `st`.
bool SharingAllows(const struct stat& st, DWORD access, DWORD share);
// Whether the file has any open instance at all (delete needs none).
bool IsOpen(const struct stat& st);
// Whether a folder strictly below the host folder `host` (links resolved) is
// open through a handle that does not share deletion.
bool FolderHeldBelow(const std::string& host);

// The rename of a folder by MoveFileExW (Folders.cpp); `from` exists and is
// a directory. Sets the last error on failure.
BOOL MoveFolder(const Target& from, LPCWSTR newName, DWORD flags);

// Read-only lives in the host's owner-write bit, so it follows copies and
// shows in the host's tools; other attribute bits are kept here.
DWORD AttributesOf(const Target& target);
bool IsReadOnly(const struct stat& st);
void SetReadOnly(const std::string& host, bool readOnly);
void ForgetAttributes(const struct stat& st);

std::wstring Text(LPCWSTR s);

// The identity of the object whose owner an open handle tells: the link
// itself for one opened on a link with FILE_FLAG_OPEN_REPARSE_POINT, else
// what it is open on. False for a handle that is not an open file.
bool OwnedObjectOf(HANDLE handle, dev_t& device, ino_t& inode);

// The host path of what an open file handle is open on, links resolved.
// False for a handle that is not an open file.
bool ResolvedHostPathOf(HANDLE handle, std::string& host);

}  // namespace standin::files
