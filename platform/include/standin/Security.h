// Stand-in declarations for the native build; see WinTypes.h.
//
// The owners of files and folders as advapi32 gives them (GetSecurityInfo
// with OWNER_SECURITY_INFORMATION, through an open handle), the well-known
// accounts and the account the process runs as (its token's user). Every
// object is owned by the account the process runs as, unless a test gave it
// another owner (SecurityControl.h). A handle opened with
// FILE_FLAG_OPEN_REPARSE_POINT on a link tells the link's own owner, as on
// Windows; Wine tells that of what the link leads to.
#pragma once

#include "standin/WinTypes.h"

using PSID = void*;
using PACL = void*;
using PSECURITY_DESCRIPTOR = void*;
using SECURITY_INFORMATION = DWORD;

constexpr SECURITY_INFORMATION OWNER_SECURITY_INFORMATION = 0x1;
constexpr DWORD READ_CONTROL = 0x00020000u;
constexpr DWORD TOKEN_QUERY = 0x0008;
constexpr DWORD SECURITY_MAX_SID_SIZE = 68;

enum SE_OBJECT_TYPE { SE_UNKNOWN_OBJECT_TYPE = 0, SE_FILE_OBJECT = 1 };
enum WELL_KNOWN_SID_TYPE { WinLocalSystemSid = 22, WinBuiltinAdministratorsSid = 26 };
enum TOKEN_INFORMATION_CLASS { TokenUser = 1 };

struct SID_AND_ATTRIBUTES {
    PSID Sid;
    DWORD Attributes;
};
struct TOKEN_USER {
    SID_AND_ATTRIBUTES User;
};

// The owner of the object `handle` is open on, in a descriptor the caller
// frees with LocalFree; `ppsidOwner` points into it. Only the owner is told.
DWORD WINAPI GetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE ObjectType,
                             SECURITY_INFORMATION SecurityInfo, PSID* ppsidOwner, PSID* ppsidGroup,
                             PACL* ppDacl, PACL* ppSacl,
                             PSECURITY_DESCRIPTOR* ppSecurityDescriptor);
// The SID of a well-known account in the caller's buffer of *cbSid bytes
// (DomainSid unused: the two accounts the stand-in knows need none).
BOOL WINAPI CreateWellKnownSid(WELL_KNOWN_SID_TYPE WellKnownSidType, PSID DomainSid, PSID pSid,
                               DWORD* cbSid);
BOOL WINAPI EqualSid(PSID pSid1, PSID pSid2);
HANDLE WINAPI GetCurrentProcess();
BOOL WINAPI OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, HANDLE* TokenHandle);
BOOL WINAPI GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                                LPVOID TokenInformation, DWORD TokenInformationLength,
                                DWORD* ReturnLength);

namespace standin {
// Releases a token handle of OpenProcessToken; false when `handle` is not
// one. CloseHandle hands on to it the handles that are not files.
bool CloseTokenHandle(HANDLE handle);
// Frees a descriptor of GetSecurityInfo; false when `memory` is not one.
// LocalFree hands on to it the blocks that are not its own.
bool FreeSecurityDescriptor(HLOCAL memory);
}  // namespace standin
