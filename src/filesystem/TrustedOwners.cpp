#include "filesystem/TrustedOwners.h"

#include "filesystem/FileHandle.h"
#include "handles/UniqueHandle.h"

namespace morvane {
namespace {

// A security descriptor the system allocated, freed with LocalFree.
struct SecurityDescriptorTraits {
    using Value = PSECURITY_DESCRIPTOR;
    static Value Invalid() { return nullptr; }
    static void Close(Value descriptor) { ::LocalFree(descriptor); }
};
using SecurityDescriptor = UniqueHandle<SecurityDescriptorTraits>;

// The user of the update's own token, kept in `buffer`; null when the
// system does not tell.
PSID TokenUserOf(std::vector<std::uint8_t>& buffer) {
    HANDLE opened = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &opened)) return nullptr;
    const FileHandle token(opened);
    DWORD needed = 0;
    ::GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &needed);
    if (needed < sizeof(TOKEN_USER)) {
        ::SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    buffer.assign(needed, 0);
    if (!::GetTokenInformation(token.Get(), TokenUser, buffer.data(), needed, &needed)) {
        return nullptr;
    }
    return reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
}

}  // namespace

PSID TrustedOwners::OwnAccount() {
    if (!asked_) {
        own_ = TokenUserOf(account_);
        asked_ = true;
    }
    if (own_ == nullptr) ::SetLastError(ERROR_ACCESS_DENIED);
    return own_;
}

OwnerTrust TrustedOwners::Of(HANDLE object) {
    PSID owner = nullptr;
    SecurityDescriptor descriptor;
    const DWORD read = ::GetSecurityInfo(object, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                         nullptr, nullptr, nullptr, descriptor.Put());
    if (read != ERROR_SUCCESS || owner == nullptr) {
        ::SetLastError(read != ERROR_SUCCESS ? read : ERROR_INVALID_DATA);
        return OwnerTrust::Unknown;
    }
    if (::IsWellKnownSid(owner, WinLocalSystemSid) ||
        ::IsWellKnownSid(owner, WinBuiltinAdministratorsSid)) {
        return OwnerTrust::Trusted;
    }
    const PSID own = OwnAccount();
    if (own == nullptr) return OwnerTrust::Unknown;
    // Unequal SIDs leave no error; a comparison that failed leaves one.
    ::SetLastError(ERROR_SUCCESS);
    if (::EqualSid(owner, own)) return OwnerTrust::Trusted;
    return ::GetLastError() == ERROR_SUCCESS ? OwnerTrust::Other : OwnerTrust::Unknown;
}

}  // namespace morvane
