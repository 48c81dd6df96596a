#include "filesystem/LongPathName.h"

#include <vector>

#include "filesystem/FileErrors.h"
#include "filesystem/PathUtils.h"
#include "filesystem/SystemPaths.h"
#include "filesystem/Win32Api.h"

namespace morvane {
namespace {

// A drive ("C:", "\\?\C:") or a text without a backslash: nothing above it to
// look up.
bool IsTop(const std::wstring& path) {
    return path.empty() || path.back() == L':' || path.find(L'\\') == std::wstring::npos;
}

// The length of the part of `path` that ".." never climbs above: "C:\" of
// a drive path, "\\server\share" of a UNC path. Zero for any other path.
std::size_t RootLength(const std::wstring& path) {
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return 3;
    if (path.compare(0, 2, L"\\\\") != 0) return 0;
    const std::size_t server = path.find(L'\\', 2);
    if (server == std::wstring::npos) return path.size();
    const std::size_t share = path.find(L'\\', server + 1);
    return share == std::wstring::npos ? path.size() : share;
}

// A fully qualified path with its forward slashes read as backslashes and its
// "." and ".." names resolved, as the system resolves them before it opens
// anything: "C:/box" and "C:\box\..\box" name the same folder. A path with
// the long-path prefix is taken by the system as it stands, and so is it here.
std::wstring Canonical(const std::wstring& path) {
    if (path.compare(0, 4, kLongPathPrefix) == 0 || !IsFullyQualifiedPath(path)) return path;
    std::wstring text = path;
    for (wchar_t& c : text) {
        if (c == L'/') c = L'\\';
    }
    const std::size_t root = RootLength(text);
    if (root == 0) return text;
    std::vector<std::wstring> names;
    std::vector<std::wstring> parts;
    SplitText(L"\\", text.substr(root), parts);
    for (const std::wstring& name : parts) {
        if (name.empty() || name == L".") continue;
        if (name == L"..") {
            if (!names.empty()) names.pop_back();
            continue;
        }
        names.push_back(name);
    }
    std::wstring out = text.substr(0, root);
    for (const std::wstring& name : names) {
        AppendBackslash(out);
        out += name;
    }
    return out;
}

}  // namespace

bool LongPathName(const std::wstring& path, std::wstring& longPath) {
    const std::wstring normalized = NormalizePath(Canonical(path));
    // Only a name with a tilde can be an 8.3 alias: a path without one is its
    // own long form, letter case aside, and the system need not look at each
    // folder on the way.
    if (normalized.find(L'~') == std::wstring::npos) {
        longPath = normalized;
        return true;
    }
    // A long path is only found with the prefix; the answer goes back to the
    // form it was asked in.
    const std::wstring asked = ToLongPath(normalized);
    std::wstring found;
    const DWORD error = AskSystemPath(
        [&](wchar_t* buffer, DWORD capacity) {
            return ::GetLongPathNameW(asked.c_str(), buffer, capacity);
        },
        found);
    if (error == ERROR_SUCCESS) {
        // Only the prefix ToLongPath added goes: a path asked with one of its own
        // keeps it.
        const bool added = asked != normalized;
        longPath = NormalizePath(added ? WithoutLongPathPrefix(found) : found);
        return true;
    }
    if (!IsNotFound(error)) return false;
    const std::wstring parent = ParentDirectory(normalized);
    if (IsTop(parent)) {
        longPath = normalized;
        return true;
    }
    std::wstring longParent;
    if (!LongPathName(parent, longParent)) return false;
    longPath = longParent + normalized.substr(parent.size());
    return true;
}

}  // namespace morvane
