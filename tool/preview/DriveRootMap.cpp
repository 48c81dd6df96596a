#include "preview/DriveRootMap.h"

namespace morvane::tool {
namespace {

bool IsLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

}  // namespace

std::optional<std::wstring> BelowDriveRoot(const std::wstring& path) {
    std::wstring rest = path;
    if (rest.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        rest = L"\\\\" + rest.substr(8);
    } else if (rest.rfind(L"\\\\?\\", 0) == 0) {
        rest = rest.substr(4);
    }
    if (rest.size() >= 3 && IsLetter(rest[0]) && rest[1] == L':' && rest[2] == L'\\') {
        rest = rest.substr(3);
    } else if (rest.rfind(L"\\\\", 0) == 0) {
        // \\server\share\...: the root is the share.
        const std::size_t server = rest.find(L'\\', 2);
        if (server == std::wstring::npos || server == 2) return std::nullopt;
        const std::size_t share = rest.find(L'\\', server + 1);
        if (share == std::wstring::npos || share == server + 1) return std::nullopt;
        rest = rest.substr(share + 1);
    } else {
        return std::nullopt;
    }
    while (!rest.empty() && rest[0] == L'\\') rest.erase(0, 1);
    return rest;
}

std::optional<std::wstring> MapBelow(const std::wstring& folder, const std::wstring& path) {
    const std::optional<std::wstring> below = BelowDriveRoot(path);
    if (!below) return std::nullopt;
    std::wstring mapped = folder;
    while (!mapped.empty() && mapped.back() == L'\\') mapped.pop_back();
    if (!below->empty()) mapped += L"\\" + *below;
    return mapped;
}

}  // namespace morvane::tool
