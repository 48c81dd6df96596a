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

// The system's answer to `query` (AskSystemPath) in the form these functions
// give: without the long-path prefix and trailing backslashes.
template <typename Query>
bool QueryPath(Query&& query, std::wstring& path) {
    std::wstring answer;
    if (AskSystemPath(query, answer) != ERROR_SUCCESS) return false;
    path = WithoutLongPathPrefix(answer);
    DropTrailingBackslashes(path);
    return true;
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
