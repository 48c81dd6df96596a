#include "filesystem/LinkCheck.h"

#include "filesystem/FileErrors.h"
#include "filesystem/FileHandle.h"
#include "filesystem/LongPathName.h"
#include "filesystem/PathCompare.h"
#include "filesystem/PathUtils.h"
#include "filesystem/SystemPaths.h"
#include "filesystem/Win32Api.h"

namespace morvane {
namespace {

constexpr wchar_t kBackslash = L'\\';
// "\\?\\", which the system's final paths begin with.
constexpr std::size_t kLongPathPrefixLength = 4;
// Wine names no final path (with its prefix) longer than about MAX_PATH; a
// little slack keeps a place near that length from being taken for one the
// system would always name.
constexpr std::size_t kLongestNamedPath = MAX_PATH - 16;

// The full form with every 8.3 alias replaced by its long name: the form the
// final path of a handle takes, so that a path given by aliases is not taken
// for a link.
bool CanonicalPathOf(const std::wstring& path, std::wstring& canonical) {
    std::wstring full;
    if (!FullPathOf(path, full)) return false;
    // Only a name with a tilde can be an alias.
    if (full.find(L'~') == std::wstring::npos) {
        canonical = full;
        return true;
    }
    if (!LongPathName(full, canonical)) return false;
    // A drive's root keeps its backslash.
    if (canonical.size() == 2 && canonical[1] == L':') canonical += kBackslash;
    return true;
}

bool IsSameOrBelow(const std::wstring& path, const std::wstring& folder) {
    if (path.size() < folder.size() || !SamePath(path.substr(0, folder.size()), folder)) {
        return false;
    }
    return path.size() == folder.size() || folder.back() == kBackslash ||
           path[folder.size()] == kBackslash;
}

// "C:\", the root of a drive letter.
bool IsDriveRoot(const std::wstring& full) {
    return full.size() == 3 && full[1] == L':' && full[2] == kBackslash;
}

// What the object at the full path `full` says of itself: a reparse point by
// its attributes, and otherwise where a handle opened on it leads. Opening
// the reparse point itself (where the system can) keeps the check from
// following a link on the last step; backup semantics let a folder be opened.
LinkCheck Examine(const std::wstring& full, std::wstring& finalPath) {
    // Long paths are looked at through the long-path prefix, as they are used.
    const std::wstring path = ToLongPath(full);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return IsNotFound(::GetLastError()) ? LinkCheck::Missing : LinkCheck::Unknown;
    }
    // A drive's root is no link anyone could plant; Wine shows the root of a
    // drive on a separately mounted file system with the reparse attribute,
    // as Windows shows a volume mounted in a folder. Its final path still
    // tells where it leads.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && !IsDriveRoot(full)) {
        return LinkCheck::Link;
    }
    const FileHandle handle(::CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
        nullptr));
    if (!handle.IsValid()) {
        return IsNotFound(::GetLastError()) ? LinkCheck::Missing : LinkCheck::Unknown;
    }
    if (FinalPathOf(handle.Get(), finalPath)) return LinkCheck::NoLink;
    // Wine 8 gives no final path longer than about MAX_PATH, whatever the
    // buffer. The object is then known by its attributes only, and its
    // folders by theirs and by the final paths of the shorter ones.
    if (::GetLastError() == ERROR_MORE_DATA) {
        finalPath.clear();
        return LinkCheck::NoLink;
    }
    return LinkCheck::Unknown;
}

// Where `full`, whose folder `parent` leads to `parentFinal`, must lead: that
// final path and its own name.
std::wstring WithName(const std::wstring& parentFinal, const std::wstring& full,
                      const std::wstring& parent) {
    std::wstring place = parentFinal;
    if (place.back() != kBackslash) place += kBackslash;
    return place + full.substr(parent.size() + (parent.back() == kBackslash ? 0 : 1));
}

// Checks the full path `full` against what it must lead to: `trustedFull`
// (empty: the path's own root) leads to `trustedFinal`, and everything below
// it must lead to the same names below that.
LinkCheck CheckBelow(const std::wstring& full, const std::wstring& trustedFull,
                     const std::wstring& trustedFinal, std::wstring* finalOut = nullptr) {
    std::wstring finalPath;
    const LinkCheck own = Examine(full, finalPath);
    if (own == LinkCheck::Missing) {
        // Nothing there: what matters is the folder it would be made in, and
        // a file made there must lead to that folder's final path and the
        // name (for the check of the handle that creates it).
        if (SamePath(full, trustedFull)) return LinkCheck::Missing;
        const std::wstring parent = FolderOf(full);
        if (parent.empty()) return LinkCheck::Missing;
        std::wstring parentFinal;
        const LinkCheck above = CheckBelow(parent, trustedFull, trustedFinal, &parentFinal);
        if (above != LinkCheck::NoLink) return above;
        if (finalOut != nullptr && !parentFinal.empty()) {
            *finalOut = WithName(parentFinal, full, parent);
        }
        return LinkCheck::Missing;
    }
    if (own != LinkCheck::NoLink) return own;
    if (finalPath.empty()) {
        // No final path to compare (too long for the system to name): the
        // folders on the way must be clear, and the object must lead to its
        // folder's final path and its name, for the check of its handle.
        const std::wstring parent = FolderOf(full);
        if (parent.empty() || SamePath(full, trustedFull)) return LinkCheck::Unknown;
        std::wstring parentFinal;
        const LinkCheck above = CheckBelow(parent, trustedFull, trustedFinal, &parentFinal);
        if (above != LinkCheck::NoLink)
            return above == LinkCheck::Missing ? LinkCheck::Unknown : above;
        if (parentFinal.empty()) return LinkCheck::Unknown;
        if (finalOut != nullptr) *finalOut = WithName(parentFinal, full, parent);
        return LinkCheck::NoLink;
    }
    const std::wstring expected =
        trustedFull.empty() ? full : trustedFinal + full.substr(trustedFull.size());
    if (!SamePath(finalPath, expected)) return LinkCheck::Link;
    if (finalOut != nullptr) *finalOut = finalPath;
    return LinkCheck::NoLink;
}

}  // namespace

LinkCheck CheckForLinks(const std::wstring& path, const std::wstring& trustedFolder) {
    std::wstring finalPath;
    return CheckForLinks(path, trustedFolder, finalPath);
}

LinkCheck CheckForLinks(const std::wstring& path, const std::wstring& trustedFolder,
                        std::wstring& finalPath) {
    LinkChecker checker(trustedFolder);
    return checker.Check(path, finalPath);
}

LinkCheck LinkChecker::Check(const std::wstring& path, std::wstring& finalPath) {
    finalPath.clear();
    std::wstring full;
    if (!IsFullyQualifiedPath(path) || !CanonicalPathOf(path, full)) return LinkCheck::Unknown;
    if (trustedFolder_.empty()) return CheckBelow(full, std::wstring(), std::wstring(), &finalPath);

    if (!trustedKnown_) {
        std::wstring trustedFull;
        if (!IsFullyQualifiedPath(trustedFolder_) ||
            !CanonicalPathOf(trustedFolder_, trustedFull)) {
            return LinkCheck::Unknown;
        }
        if (!IsSameOrBelow(full, trustedFull)) return LinkCheck::Unknown;
        // The trusted folder itself must be no link; where it really lies
        // (the system's folders above it may be links) is where everything
        // below must lead.
        std::wstring trustedFinal;
        const LinkCheck trusted = Examine(trustedFull, trustedFinal);
        if (trusted != LinkCheck::NoLink) return trusted;
        // A root's final path keeps its backslash; so does its full form.
        if (trustedFull.back() == kBackslash && !trustedFinal.empty() &&
            trustedFinal.back() != kBackslash) {
            trustedFinal += kBackslash;
        }
        trustedFull_ = std::move(trustedFull);
        trustedFinal_ = std::move(trustedFinal);
        trustedKnown_ = true;
    }
    if (!IsSameOrBelow(full, trustedFull_)) return LinkCheck::Unknown;
    return CheckBelow(full, trustedFull_, trustedFinal_, &finalPath);
}

bool FactsOf(HANDLE handle, FileFacts& facts, FactsAsked asked) {
    if (asked != FactsAsked::AttributesAndTimes) {
        FILE_STANDARD_INFO standard{};
        if (!::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) ||
            standard.EndOfFile.QuadPart < 0) {
            return false;
        }
        facts.size = static_cast<std::uint64_t>(standard.EndOfFile.QuadPart);
        facts.links = standard.NumberOfLinks;
    }
    if (asked == FactsAsked::SizeAndLinks) return true;
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) return false;
    facts.attributes = basic.FileAttributes;
    const auto written = static_cast<std::uint64_t>(basic.LastWriteTime.QuadPart);
    facts.lastWriteTime.dwLowDateTime = static_cast<DWORD>(written & 0xFFFFFFFFu);
    facts.lastWriteTime.dwHighDateTime = static_cast<DWORD>(written >> 32);
    return true;
}

bool IdentityOf(HANDLE handle, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) return false;
    identity.volume = info.dwVolumeSerialNumber;
    identity.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

LinkCheck HandleLeadsTo(HANDLE handle, const std::wstring& finalPath) {
    FileFacts facts;
    return HandleIsTheFile(handle, finalPath, facts, FactsAsked::SizeAndLinks);
}

namespace {

bool IsTooLongToBeNamed(const std::wstring& finalPath) {
    return finalPath.size() + kLongPathPrefixLength >= kLongestNamedPath;
}

}  // namespace

LinkCheck HandleIsTheFile(HANDLE handle, const std::wstring& finalPath, FileFacts& facts,
                          FactsAsked asked) {
    // A handle with nowhere to be compared with could be anywhere.
    if (finalPath.empty()) return LinkCheck::Unknown;
    if (!FactsOf(handle, facts, asked)) return LinkCheck::Unknown;
    if (facts.links > 1) return LinkCheck::Link;
    std::wstring actual;
    if (!FinalPathOf(handle, actual)) {
        // As in Examine: Wine gives no final path longer than about MAX_PATH.
        // Only a place that long could be where such a handle is; one the
        // system would name is not.
        if (::GetLastError() != ERROR_MORE_DATA) return LinkCheck::Unknown;
        return IsTooLongToBeNamed(finalPath) ? LinkCheck::NoLink : LinkCheck::Link;
    }
    return SamePath(actual, finalPath) ? LinkCheck::NoLink : LinkCheck::Link;
}

}  // namespace morvane
