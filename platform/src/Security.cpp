// Stand-in owners of files and links, the well-known accounts and the
// process's token.
#include "standin/Security.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "FileTable.h"
#include "standin/DriveMap.h"
#include "standin/Faults.h"
#include "standin/SecurityControl.h"

namespace {

using standin::Owner;

// A SID is one of the four accounts the stand-in knows.
struct Sid {
    Owner account;
};

// Indexed by the numeric value of Owner, so the entries must stay in the enum's order, counted
// from 0.
const Sid kSids[] = {
    {Owner::TheProcess}, {Owner::System}, {Owner::Administrators}, {Owner::AnotherUser}};

// The pointer leads into static storage: it stays valid for the whole run and is not the caller's
// to free. The cast drops const only because PSID is not a const pointer; nothing may write
// through it.
PSID SidOf(Owner owner) { return const_cast<Sid*>(&kSids[static_cast<int>(owner)]); }

// A descriptor holds its owner's SID.
struct Descriptor {
    Sid owner;
};

// The token handle OpenProcessToken gives; its user is the process's account.
const HANDLE kToken = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x7A11));

// One mutex guards all three members. An owner is looked up by device and inode, so every path to
// the same file gives the same answer. Each descriptor is owned here under its own address, which
// is the pointer the caller holds.
struct State {
    std::mutex mutex;
    std::map<std::pair<dev_t, ino_t>, Owner> owners;
    std::map<HLOCAL, std::unique_ptr<Descriptor>> descriptors;
    int tokens = 0;
};

State& TheState() {
    static State state;
    return state;
}

// Runs during static initialization. TheState builds its State on first use, so the reset does not
// depend on the order in which source files are initialized. A reset also frees the descriptors,
// which ends the life of every owner SID pointer taken from them.
const bool registered = [] {
    standin::RegisterReset([] {
        State& s = TheState();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.owners.clear();
        s.descriptors.clear();
        s.tokens = 0;
    });
    return true;
}();

}  // namespace

namespace standin {

bool SetOwner(const std::wstring& path, Owner owner) {
    const std::string host = HostPathOf(path);
    // lstat does not follow a symbolic link, so the owner is recorded for the link itself and its
    // target keeps its own.
    struct stat own;
    if (host.empty() || lstat(host.c_str(), &own) != 0) return false;
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.owners[{own.st_dev, own.st_ino}] = owner;
    return true;
}

// Every open gives the same handle value, so only the count tells open tokens from closed ones.
// After two opens, two closes return true and a third returns false.
bool CloseTokenHandle(HANDLE handle) {
    if (handle != kToken) return false;
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.tokens == 0) return false;
    --s.tokens;
    return true;
}

// Returns false for an address that is not a live descriptor, which lets LocalFree try it on any
// pointer. The owner SID lies inside the descriptor and goes with it.
bool FreeSecurityDescriptor(HLOCAL memory) {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.descriptors.erase(memory) != 0;
}

}  // namespace standin

DWORD WINAPI GetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE ObjectType,
                             SECURITY_INFORMATION SecurityInfo, PSID* ppsidOwner, PSID* ppsidGroup,
                             PACL* ppDacl, PACL* ppSacl,
                             PSECURITY_DESCRIPTOR* ppSecurityDescriptor) {
    if (standin::Enter("GetSecurityInfo")) return standin::FailureError(ERROR_ACCESS_DENIED);
    // Only the owner of a file object can be asked for. Asking for a group or an access list as
    // well is refused, not ignored.
    if (ObjectType != SE_FILE_OBJECT || SecurityInfo != OWNER_SECURITY_INFORMATION ||
        ppsidOwner == nullptr || ppSecurityDescriptor == nullptr || ppsidGroup != nullptr ||
        ppDacl != nullptr || ppSacl != nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    dev_t device = 0;
    ino_t inode = 0;
    if (!standin::files::OwnedObjectOf(handle, device, inode)) return ERROR_INVALID_HANDLE;
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto it = s.owners.find({device, inode});
    auto descriptor = std::make_unique<Descriptor>();
    // A file that SetOwner never recorded belongs to the process's own account.
    descriptor->owner.account = it == s.owners.end() ? Owner::TheProcess : it->second;
    *ppsidOwner = &descriptor->owner;
    *ppSecurityDescriptor = descriptor.get();
    // The map takes ownership, while the caller keeps two plain pointers into the same object.
    // Moving the unique_ptr leaves the object where it is, so both stay valid until LocalFree or a
    // reset.
    s.descriptors[descriptor.get()] = std::move(descriptor);
    return ERROR_SUCCESS;
}

BOOL WINAPI CreateWellKnownSid(WELL_KNOWN_SID_TYPE WellKnownSidType, PSID DomainSid, PSID pSid,
                               DWORD* cbSid) {
    if (standin::Enter("CreateWellKnownSid")) {
        SetLastError(standin::FailureError(ERROR_INVALID_PARAMETER));
        return FALSE;
    }
    (void)DomainSid;
    if (cbSid == nullptr || (WellKnownSidType != WinLocalSystemSid &&
                             WellKnownSidType != WinBuiltinAdministratorsSid)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A call with a null buffer, or one that is too small, learns the needed size from cbSid and
    // can then call again.
    if (pSid == nullptr || *cbSid < sizeof(Sid)) {
        *cbSid = sizeof(Sid);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    const Sid made{WellKnownSidType == WinLocalSystemSid ? Owner::System : Owner::Administrators};
    std::memcpy(pSid, &made, sizeof made);
    *cbSid = sizeof(Sid);
    return TRUE;
}

BOOL WINAPI EqualSid(PSID pSid1, PSID pSid2) {
    if (standin::Enter("EqualSid")) {
        SetLastError(standin::FailureError(ERROR_INVALID_PARAMETER));
        return FALSE;
    }
    if (pSid1 == nullptr || pSid2 == nullptr) return FALSE;
    // Clears any older error, so that FALSE for two different accounts can be told from the
    // failure above, which sets an error code.
    SetLastError(ERROR_SUCCESS);
    return static_cast<const Sid*>(pSid1)->account == static_cast<const Sid*>(pSid2)->account;
}

// The pseudo-handle Windows uses for the current process. It is a constant, not an opened handle,
// and is the one process OpenProcessToken accepts.
HANDLE WINAPI GetCurrentProcess() {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
}

BOOL WINAPI OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, HANDLE* TokenHandle) {
    if (standin::Enter("OpenProcessToken")) {
        SetLastError(standin::FailureError(ERROR_ACCESS_DENIED));
        return FALSE;
    }
    if (TokenHandle == nullptr || ProcessHandle != GetCurrentProcess() ||
        (DesiredAccess & TOKEN_QUERY) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Balanced by CloseTokenHandle, which takes one off for each successful close.
    ++s.tokens;
    *TokenHandle = kToken;
    return TRUE;
}

BOOL WINAPI GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                                LPVOID TokenInformation, DWORD TokenInformationLength,
                                DWORD* ReturnLength) {
    if (standin::Enter("GetTokenInformation")) {
        SetLastError(standin::FailureError(ERROR_ACCESS_DENIED));
        return FALSE;
    }
    if (TokenHandle != kToken || TokenInformationClass != TokenUser || ReturnLength == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *ReturnLength = sizeof(TOKEN_USER);
    // The length has already been stored, so a first call with a null buffer fails here but tells
    // the caller how much to allocate.
    if (TokenInformation == nullptr || TokenInformationLength < sizeof(TOKEN_USER)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    TOKEN_USER user{};
    // The SID is not copied behind the structure: the pointer leads to the static table, so it
    // outlives the caller's buffer.
    user.User.Sid = SidOf(Owner::TheProcess);
    *static_cast<TOKEN_USER*>(TokenInformation) = user;
    return TRUE;
}
