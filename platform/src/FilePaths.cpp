// Stand-in full paths, final paths of handles and ordinal name comparison.
#include <string>
#include <vector>

#include "FileTable.h"
#include "standin/DriveMap.h"
#include "standin/Faults.h"

namespace {

// Copies `text` out by the length protocol of the path functions: the length
// without the NUL when it fits, else the length needed with it.
DWORD Answer(const std::wstring& text, LPWSTR buffer, DWORD capacity) {
    if (buffer == nullptr || capacity <= text.size()) {
        return static_cast<DWORD>(text.size() + 1);
    }
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(text.size());
}

// The components after the root, "." and ".." resolved, never above the root.
std::vector<std::wstring> ResolvedComponents(const std::wstring& rest) {
    std::vector<std::wstring> parts;
    std::wstring current;
    auto flush = [&] {
        if (current == L"..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!current.empty() && current != L".") {
            parts.push_back(current);
        }
        current.clear();
    };
    for (const wchar_t c : rest) {
        if (c == L'\\' || c == L'/') {
            flush();
        } else {
            current += c;
        }
    }
    flush();
    return parts;
}

// The full form of a path, or empty when it has none.
std::wstring FullPathOf(const std::wstring& given) {
    if (given.compare(0, 4, L"\\\\?\\") == 0) return given;
    const std::wstring path = standin::AgainstCurrentDirectory(given);
    std::wstring root;
    std::wstring rest;
    if (path.size() >= 2 && path[1] == L':') {
        root = path.substr(0, 2) + L"\\";
        rest = path.substr(2);
    } else if (path.size() > 2 && (path[0] == L'\\' || path[0] == L'/') &&
               (path[1] == L'\\' || path[1] == L'/')) {
        // \\server\share is the root of a UNC path.
        const std::vector<std::wstring> parts = ResolvedComponents(path.substr(2));
        if (parts.size() < 2) return std::wstring();
        root = L"\\\\" + parts[0] + L"\\" + parts[1] + L"\\";
        const std::size_t share = path.find_first_of(L"\\/", path.find_first_of(L"\\/", 2) + 1);
        rest = share == std::wstring::npos ? std::wstring() : path.substr(share);
    } else {
        return std::wstring();
    }
    std::vector<std::wstring> parts = ResolvedComponents(rest);
    const bool trailingSeparator = !rest.empty() && (rest.back() == L'\\' || rest.back() == L'/');
    if (!parts.empty() && !trailingSeparator) {
        std::wstring& last = parts.back();
        while (!last.empty() && (last.back() == L'.' || last.back() == L' ')) last.pop_back();
        if (last.empty()) parts.pop_back();
    }
    std::wstring full = root;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) full += L'\\';
        full += parts[i];
    }
    if (trailingSeparator && !parts.empty()) full += L'\\';
    return full;
}

}  // namespace

using standin::files::Text;

DWORD WINAPI GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer,
                              LPWSTR* lpFilePart) {
    if (lpFilePart != nullptr) *lpFilePart = nullptr;
    if (standin::Enter("GetFullPathNameW", Text(lpFileName))) {
        SetLastError(standin::FailureError(ERROR_ACCESS_DENIED));
        return 0;
    }
    const std::wstring full = FullPathOf(Text(lpFileName));
    if (full.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    const DWORD answer = Answer(full, lpBuffer, nBufferLength);
    if (answer == full.size() && lpFilePart != nullptr) {
        const std::size_t last = full.find_last_of(L'\\');
        if (last + 1 < full.size()) *lpFilePart = lpBuffer + last + 1;
    }
    return answer;
}

DWORD WINAPI GetFinalPathNameByHandleW(HANDLE hFile, LPWSTR lpszFilePath, DWORD cchFilePath,
                                       DWORD dwFlags) {
    if (standin::Enter("GetFinalPathNameByHandleW")) {
        SetLastError(standin::FailureError(ERROR_ACCESS_DENIED));
        return 0;
    }
    if (dwFlags != (FILE_NAME_NORMALIZED | VOLUME_NAME_DOS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string host;
    if (!standin::files::ResolvedHostPathOf(hFile, host)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const std::wstring windows = standin::WindowsPathOfHost(host);
    if (windows.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    // Like Wine 8, no final path longer than MAX_PATH, whatever the buffer.
    const std::wstring finalPath = L"\\\\?\\" + windows;
    if (finalPath.size() > MAX_PATH) {
        SetLastError(ERROR_MORE_DATA);
        return 0;
    }
    return Answer(finalPath, lpszFilePath, cchFilePath);
}

int WINAPI CompareStringOrdinal(LPCWSTR lpString1, int cchCount1, LPCWSTR lpString2, int cchCount2,
                                BOOL bIgnoreCase) {
    if (standin::Enter("CompareStringOrdinal")) {
        SetLastError(standin::FailureError(ERROR_INVALID_PARAMETER));
        return 0;
    }
    if (lpString1 == nullptr || lpString2 == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::wstring a = cchCount1 < 0
                               ? std::wstring(lpString1)
                               : std::wstring(lpString1, static_cast<std::size_t>(cchCount1));
    const std::wstring b = cchCount2 < 0
                               ? std::wstring(lpString2)
                               : std::wstring(lpString2, static_cast<std::size_t>(cchCount2));
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const wchar_t x = bIgnoreCase ? standin::UpperUnit(a[i]) : a[i];
        const wchar_t y = bIgnoreCase ? standin::UpperUnit(b[i]) : b[i];
        if (x != y) return x < y ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
    }
    if (a.size() == b.size()) return CSTR_EQUAL;
    return a.size() < b.size() ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
}
