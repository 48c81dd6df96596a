#include "filesystem/SystemPaths.h"

#include "filesystem/PathUtils.h"

namespace morvane {
namespace {

constexpr wchar_t kBackslash = L'\\';

// A path of a drive's root keeps its backslash ("C:\"); every other path
// loses its trailing ones.
void DropTrailingBackslashes(std::wstring& path) {
    while (path.size() > 1 && path.back() == kBackslash) {
        if (path.size() == 3 && path[1] == L':') break;
        path.pop_back();
    }
}

// Asks `query(buffer, capacity)` for a path by the length protocol of the
// path functions: the length written without its NUL, or the capacity needed
// with it when the buffer is short; 0 on failure. One call for most paths.
template <typename Query>
bool QueryPath(Query&& query, std::wstring& path) {
    std::wstring buffer(MAX_PATH + 1, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD answer = query(&buffer[0], static_cast<DWORD>(buffer.size()));
        if (answer == 0) return false;
        if (answer < buffer.size()) {
            buffer.resize(answer);
            path = WithoutLongPathPrefix(buffer);
            DropTrailingBackslashes(path);
            return true;
        }
        buffer.assign(answer, L'\0');
    }
    return false;
}

}  // namespace

bool FullPathOf(const std::wstring& path, std::wstring& full) {
    return QueryPath(
        [&](wchar_t* buffer, DWORD capacity) {
            return ::GetFullPathNameW(path.c_str(), capacity, buffer, nullptr);
        },
        full);
}

bool FinalPathOf(HANDLE handle, std::wstring& finalPath) {
    return QueryPath(
        [&](wchar_t* buffer, DWORD capacity) {
            return ::GetFinalPathNameByHandleW(handle, buffer, capacity,
                                               FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        },
        finalPath);
}

}  // namespace morvane
