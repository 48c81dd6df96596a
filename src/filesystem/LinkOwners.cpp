#include "filesystem/LinkOwners.h"

#include <cstdint>
#include <vector>

#include "filesystem/FileErrors.h"
#include "filesystem/FileHandle.h"
#include "filesystem/PathUtils.h"
#include "filesystem/SystemPaths.h"
#include "filesystem/Win32Api.h"
#include "handles/UniqueHandle.h"

namespace morvane {
namespace {

constexpr wchar_t kBackslash = L'\\';

// A security descriptor the system allocated, freed with LocalFree.
struct SecurityDescriptorTraits {
    using Value = PSECURITY_DESCRIPTOR;
    static Value Invalid() { return nullptr; }
    static void Close(Value descriptor) { ::LocalFree(descriptor); }
};
using SecurityDescriptor = UniqueHandle<SecurityDescriptorTraits>;

// The user of the update's own token, kept in `buffer`; null when the
// system does not tell.
PSID OwnAccount(std::vector<std::uint8_t>& buffer) {
    FileHandle token;
    HANDLE opened = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &opened)) return nullptr;
    token = FileHandle(opened);
    DWORD needed = 0;
    ::GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &needed);
    if (needed < sizeof(TOKEN_USER)) return nullptr;
    buffer.assign(needed, 0);
    if (!::GetTokenInformation(token.Get(), TokenUser, buffer.data(), needed, &needed)) {
        return nullptr;
    }
    return reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
}

// Whether the link at `path` was made by the system, the administrators or
// `own`, by the owner in its own security descriptor.
LinkTrust TrustOfLink(const std::wstring& path, PSID own) {
    const FileHandle link(::CreateFileW(
        ToLongPath(path).c_str(), READ_CONTROL,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!link.IsValid()) return LinkTrust::Unknown;
    PSID owner = nullptr;
    SecurityDescriptor descriptor;
    if (::GetSecurityInfo(link.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                          nullptr, nullptr, descriptor.Put()) != ERROR_SUCCESS ||
        owner == nullptr) {
        return LinkTrust::Unknown;
    }
    if (::IsWellKnownSid(owner, WinLocalSystemSid) ||
        ::IsWellKnownSid(owner, WinBuiltinAdministratorsSid) || ::EqualSid(owner, own)) {
        return LinkTrust::Trusted;
    }
    return LinkTrust::Untrusted;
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
    std::vector<std::uint8_t> account;
    PSID own = nullptr;
    bool ownAsked = false;
    for (const std::wstring& above : FoldersAbove(full)) {
        const DWORD attributes = ::GetFileAttributesW(ToLongPath(above).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            if (IsNotFound(::GetLastError())) return LinkTrust::Trusted;
            link = above;
            return LinkTrust::Unknown;
        }
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) continue;
        // The update's own account is asked once, and only when a link is met.
        if (!ownAsked) {
            own = OwnAccount(account);
            ownAsked = true;
        }
        const LinkTrust trust = own == nullptr ? LinkTrust::Unknown : TrustOfLink(above, own);
        if (trust != LinkTrust::Trusted) {
            link = above;
            return trust;
        }
    }
    return LinkTrust::Trusted;
}

}  // namespace morvane
