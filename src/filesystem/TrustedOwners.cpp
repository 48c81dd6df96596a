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

// The well-known account `type`, made in `buffer`; null when the system does
// not make it.
PSID WellKnownSidOf(WELL_KNOWN_SID_TYPE type, std::vector<std::uint8_t>& buffer) {
    buffer.assign(SECURITY_MAX_SID_SIZE, 0);
    DWORD size = static_cast<DWORD>(buffer.size());
    if (!::CreateWellKnownSid(type, nullptr, buffer.data(), &size)) return nullptr;
    return buffer.data();
}

enum class SidMatch { Same, Different, Unknown };

// EqualSid tells a failed comparison only by the error it leaves: unequal
// SIDs leave none.
SidMatch Compare(PSID owner, PSID account) {
    if (account == nullptr) return SidMatch::Unknown;
    ::SetLastError(ERROR_SUCCESS);
    if (::EqualSid(owner, account)) return SidMatch::Same;
    return ::GetLastError() == ERROR_SUCCESS ? SidMatch::Different : SidMatch::Unknown;
}

}  // namespace

template <typename Make>
PSID TrustedOwners::Account::Get(Make&& make) {
    if (!asked) {
        sid = make(bytes);
        error = sid == nullptr ? ::GetLastError() : ERROR_SUCCESS;
        asked = true;
    }
    // A later owner meets the same failure, told with the same error.
    if (sid == nullptr) ::SetLastError(error != ERROR_SUCCESS ? error : ERROR_INVALID_DATA);
    return sid;
}

PSID TrustedOwners::SystemAccount() {
    return system_.Get([](auto& bytes) { return WellKnownSidOf(WinLocalSystemSid, bytes); });
}

PSID TrustedOwners::Administrators() {
    return administrators_.Get(
        [](auto& bytes) { return WellKnownSidOf(WinBuiltinAdministratorsSid, bytes); });
}

PSID TrustedOwners::OwnAccount() { return own_.Get(TokenUserOf); }

OwnerTrust TrustedOwners::Of(HANDLE object) {
    PSID owner = nullptr;
    SecurityDescriptor descriptor;
    const DWORD read = ::GetSecurityInfo(object, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                         nullptr, nullptr, nullptr, descriptor.Put());
    if (read != ERROR_SUCCESS || owner == nullptr) {
        ::SetLastError(read != ERROR_SUCCESS ? read : ERROR_INVALID_DATA);
        return OwnerTrust::Unknown;
    }
    // An owner is Other only once every comparison told it apart: one that
    // failed could have hidden a trusted owner, whose file must then stay.
    for (const auto account : {&TrustedOwners::SystemAccount, &TrustedOwners::Administrators,
                               &TrustedOwners::OwnAccount}) {
        switch (Compare(owner, (this->*account)())) {
            case SidMatch::Same:
                return OwnerTrust::Trusted;
            case SidMatch::Different:
                break;
            case SidMatch::Unknown:
                return OwnerTrust::Unknown;
        }
    }
    return OwnerTrust::Other;
}

}  // namespace morvane
