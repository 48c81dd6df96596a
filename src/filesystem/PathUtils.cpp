#include "filesystem/PathUtils.h"

namespace morvane {

const wchar_t kLongPathPrefix[] = L"\\\\?\\";
const wchar_t kForbiddenFileNameCharacters[] = L"<>:\"/\\|?*";

namespace {

constexpr wchar_t kBackslash = L'\\';

bool StartsWith(const std::wstring& text, const std::wstring& start) {
    return text.compare(0, start.size(), start) == 0;
}

}  // namespace

std::wstring NormalizePath(const std::wstring& path) {
    if (path.empty()) return path;
    std::wstring out = path;
    if (out.back() == kBackslash) {
        const std::size_t last = out.find_last_not_of(kBackslash);
        if (last == std::wstring::npos) return std::wstring();
        out.erase(last + 1);
    }
    const std::size_t first = out.find_first_not_of(kBackslash);
    if (first >= 2) {
        // A UNC path keeps exactly its two leading backslashes.
        out.erase(2, first - 2);
    } else {
        out.erase(0, first);
    }
    return out;
}

std::wstring ParentDirectory(const std::wstring& path) {
    const std::size_t last = path.rfind(kBackslash);
    if (last == std::wstring::npos) return std::wstring();
    // "\\name" is a server's name, not a file in a directory.
    if (last == 1 && path[0] == kBackslash) return std::wstring();
    return path.substr(0, last);
}

std::wstring FileNameOf(const std::wstring& path) {
    std::size_t last = path.rfind(kBackslash);
    if (last == std::wstring::npos) last = path.rfind(L'>');
    return last == std::wstring::npos ? path : path.substr(last + 1);
}

std::wstring FileStemOf(const std::wstring& path) {
    const std::wstring name = FileNameOf(path);
    const std::size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

std::wstring FileExtensionOf(const std::wstring& path) {
    const std::size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos) return std::wstring();
    const std::size_t slash = path.rfind(kBackslash);
    if (slash != std::wstring::npos && slash > dot) return std::wstring();
    return path.substr(dot + 1);
}

bool IsAbsolutePath(const std::wstring& path) {
    if (path.size() < 2) return false;
    return (path[0] == kBackslash && path[1] == kBackslash) || path[1] == L':';
}

bool IsFullyQualifiedPath(const std::wstring& path) {
    if (path.size() < 3) return false;
    if (path[0] == kBackslash && path[1] == kBackslash) {
        return path[2] != kBackslash && path[2] != L'/';
    }
    const bool driveLetter =
        (path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z');
    return driveLetter && path[1] == L':' && (path[2] == kBackslash || path[2] == L'/');
}

std::wstring ToLongPath(const std::wstring& path) {
    if (path.size() < kLongPathThreshold || !IsAbsolutePath(path)) return path;
    if (StartsWith(path, kLongPathPrefix)) return path;
    if (path[0] == kBackslash && path[1] == kBackslash) {
        // "\\?\" in front of "\\server\share" would name a local path, and
        // "\\.\" device paths are already exempt from the limit.
        if (path.size() > 2 && (path[2] == L'.' || path[2] == L'?')) return path;
        return std::wstring(kLongPathPrefix) + L"UNC" + path.substr(1);
    }
    return std::wstring(kLongPathPrefix) + path;
}

std::wstring WithoutLongPathPrefix(const std::wstring& path) {
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\" + path.substr(7);
    if (path.compare(0, 4, kLongPathPrefix) == 0) return path.substr(4);
    return path;
}

std::wstring FolderOf(const std::wstring& full) {
    std::wstring parent = ParentDirectory(full);
    if (parent.size() == 2 && parent[1] == L':') parent += kBackslash;
    return parent.size() < full.size() ? parent : std::wstring();
}

void AppendBackslash(std::wstring& path) {
    if (!path.empty() && path.back() != kBackslash) path += kBackslash;
}

bool IsDeviceName(const std::wstring& name) {
    // The device is named by what precedes the first dot, trailing spaces cut.
    std::wstring base = name.substr(0, name.find(L'.'));
    base.erase(base.find_last_not_of(L' ') + 1);
    for (wchar_t& unit : base) {
        if (unit >= L'a' && unit <= L'z') unit = static_cast<wchar_t>(unit - L'a' + L'A');
    }
    if (base == L"CON" || base == L"PRN" || base == L"AUX" || base == L"NUL") return true;
    if (base.size() != 4 || (base.compare(0, 3, L"COM") != 0 && base.compare(0, 3, L"LPT") != 0)) {
        return false;
    }
    const wchar_t digit = base[3];
    return (digit >= L'0' && digit <= L'9') || digit == L'\u00b9' || digit == L'\u00b2' ||
           digit == L'\u00b3';
}

bool IsValidFileName(const std::wstring& name) {
    return name.find_first_of(kForbiddenFileNameCharacters) == std::wstring::npos &&
           !IsDeviceName(name);
}

void SplitText(const std::wstring& separator, const std::wstring& text,
               std::vector<std::wstring>& pieces) {
    pieces.clear();
    if (text.empty() || separator.empty()) {
        if (!text.empty()) pieces.push_back(text);
        return;
    }
    std::size_t position = 0;
    for (std::size_t found = text.find(separator); found != std::wstring::npos;
         found = text.find(separator, position)) {
        pieces.push_back(text.substr(position, found - position));
        position = found + separator.size();
    }
    pieces.push_back(text.substr(position));
}

}  // namespace morvane
