// The names the system gives a path or an open file: the full form of a path
// and the final path of a handle, both without the long-path prefix; and the
// length protocol of the system's path functions, which every ask for a path
// goes through.
#pragma once

#include <string>
#include <utility>

#include "filesystem/Win32Api.h"

namespace morvane {

// Asks `query(buffer, capacity)` for a path by the length protocol of the
// path functions (GetFullPathNameW, GetLongPathNameW, GetFinalPathNameByHandleW):
// the length written without its NUL, or the capacity needed with it when the
// buffer is short; 0 on failure, with the error in GetLastError. Asked first
// with a buffer of MAX_PATH + 1, so that one call answers for most paths
// (some of these calls look at every folder on the way, slowly under Wine),
// then with one of the size asked for, again while the answer grows: the
// name can change between the calls, and a few rounds settle it.
// ERROR_SUCCESS with the answer as the system gave it in `path`; else the
// failed call's error, or ERROR_INSUFFICIENT_BUFFER when the answer still
// grew after four rounds, with `path` unchanged.
template <typename Query>
DWORD AskSystemPath(Query&& query, std::wstring& path) {
    std::wstring buffer(MAX_PATH + 1, L'\0');
    for (int round = 0; round < 4; ++round) {
        const DWORD answer = query(&buffer[0], static_cast<DWORD>(buffer.size()));
        if (answer == 0) return ::GetLastError();
        if (answer < buffer.size()) {
            buffer.resize(answer);
            path = std::move(buffer);
            return ERROR_SUCCESS;
        }
        buffer.assign(answer, L'\0');
    }
    return ERROR_INSUFFICIENT_BUFFER;
}

// The full form of `path` (".", "..", slashes and repeated backslashes
// resolved against the current folder, as GetFullPathNameW resolves them),
// without the long-path prefix and without trailing backslashes but a drive
// root's ("C:\"). False when the system cannot make it; `full` is then
// unchanged.
bool FullPathOf(const std::wstring& path, std::wstring& full);

// The system's name of the object `handle` is open on, in the same form
// (normalized, with its drive letter). False when the system gives none.
bool FinalPathOf(HANDLE handle, std::wstring& finalPath);

}  // namespace morvane
