#include "filesystem/LinkOwners.h"

#include <vector>

#include "filesystem/FileErrors.h"
#include "filesystem/FileHandle.h"
#include "filesystem/PathUtils.h"
#include "filesystem/SystemPaths.h"
#include "filesystem/TrustedOwners.h"
#include "filesystem/Win32Api.h"

namespace morvane {
namespace {

constexpr wchar_t kBackslash = L'\\';

// Whether the link at `path` was made by an account `owners` trusts, by the
// owner in its own security descriptor.
LinkTrust TrustOfLink(const std::wstring& path, TrustedOwners& owners) {
    const FileHandle link(::CreateFileW(
        ToLongPath(path).c_str(), READ_CONTROL,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!link.IsValid()) return LinkTrust::Unknown;
    switch (owners.Of(link.Get())) {
        case OwnerTrust::Trusted:
            return LinkTrust::Trusted;
        case OwnerTrust::Other:
            return LinkTrust::Untrusted;
        case OwnerTrust::Unknown:
            break;
    }
    return LinkTrust::Unknown;
}

// Each folder above the full path `full`, from the one below its root down
// to its parent.
std::vector<std::wstring> FoldersAbove(const std::wstring& full) {
    std::vector<std::wstring> folders;
    std::size_t from = 0;
    if (full.compare(0, 2, L"\\\\") == 0) {
        // \\server\share is the root of a UNC path.
        const std::size_t server = full.find(kBackslash, 2);
        from = server == std::wstring::npos ? full.size() : full.find(kBackslash, server + 1);
    } else {
        from = full.find(kBackslash);
    }
    if (from == std::wstring::npos) return folders;
    for (;;) {
        const std::size_t next = full.find(kBackslash, from + 1);
        if (next == std::wstring::npos) break;
        folders.push_back(full.substr(0, next));
        from = next;
    }
    return folders;
}

}  // namespace

LinkTrust TrustOfLinksAbove(const std::wstring& folder, std::wstring& link) {
    link.clear();
    std::wstring full;
    if (!FullPathOf(folder, full)) {
        link = folder;
        return LinkTrust::Unknown;
    }
    TrustedOwners owners;
    for (const std::wstring& above : FoldersAbove(full)) {
        const DWORD attributes = ::GetFileAttributesW(ToLongPath(above).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            if (IsNotFound(::GetLastError())) return LinkTrust::Trusted;
            link = above;
            return LinkTrust::Unknown;
        }
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) continue;
        const LinkTrust trust = TrustOfLink(above, owners);
        if (trust != LinkTrust::Trusted) {
            link = above;
            return trust;
        }
    }
    return LinkTrust::Trusted;
}

}  // namespace morvane
