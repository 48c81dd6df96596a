#include "filesystem/FileDeletion.h"

#include "filesystem/FileHandle.h"
#include "filesystem/HandleAttributes.h"
#include "filesystem/TrustedOwners.h"
#include "filesystem/Win32Api.h"

namespace morvane {
Deletion DeleteFileLeadingTo(const std::wstring& path, const std::wstring& finalPath,
                             const FileIdentity* identity, TrustedOwners* owners) {
    Deletion outcome = Deletion::Failed;
    DWORD error = ERROR_SUCCESS;
    {
        // Windows opens a link itself with FILE_FLAG_OPEN_REPARSE_POINT, so
        // what goes is at most the link; Wine opens what it leads to, which
        // the check of the handle then refuses.
        const DWORD ownerAccess = owners != nullptr ? READ_CONTROL : 0;
        const FileHandle file(::CreateFileW(
            path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | ownerAccess,
            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!file.IsValid()) return Deletion::Failed;
        FileFacts facts;
        switch (HandleIsTheFile(file.Get(), finalPath, facts)) {
            case LinkCheck::NoLink: {
                if (identity != nullptr) {
                    FileIdentity now;
                    if (!IdentityOf(file.Get(), now)) {
                        outcome = Deletion::Failed;
                        break;
                    }
                    if (now != *identity) {
                        outcome = Deletion::AnotherFile;
                        break;
                    }
                }
                if (owners != nullptr) {
                    const OwnerTrust owner = owners->Of(file.Get());
                    if (owner != OwnerTrust::Trusted) {
                        outcome = owner == OwnerTrust::Other ? Deletion::AnotherOwner
                                                             : Deletion::OwnerUnknown;
                        break;
                    }
                }
                // A read-only file refuses its deletion: the attribute goes
                // through the checked handle, and comes back when the file
                // stays after all.
                const bool readOnly = (facts.attributes & FILE_ATTRIBUTE_READONLY) != 0;
                if (readOnly &&
                    !SetAttributesOf(file.Get(), facts.attributes & ~FILE_ATTRIBUTE_READONLY)) {
                    break;
                }
                // The file goes when its handle closes, at the end of this scope.
                FILE_DISPOSITION_INFO disposition{TRUE};
                bool marked = false;
                try {
                    marked =
                        ::SetFileInformationByHandle(file.Get(), FileDispositionInfo, &disposition,
                                                     sizeof disposition) != FALSE;
                } catch (...) {
                    // What raised leaves the file as a refused deletion does.
                    if (readOnly) SetAttributesOf(file.Get(), facts.attributes);
                    throw;
                }
                if (marked) {
                    outcome = Deletion::Deleted;
                } else if (readOnly) {
                    const DWORD refused = ::GetLastError();
                    SetAttributesOf(file.Get(), facts.attributes);
                    ::SetLastError(refused);
                }
                break;
            }
            case LinkCheck::Link:
                outcome = Deletion::LedElsewhere;
                break;
            default:
                break;
        }
        error = ::GetLastError();
    }
    // Closing the handle must not hide why the deletion failed.
    if (outcome != Deletion::Deleted) ::SetLastError(error);
    return outcome;
}

}  // namespace morvane
