#include "filesystem/FileCopy.h"

#include <vector>

#include "filesystem/FileHandle.h"
#include "filesystem/LinkCheck.h"
#include "filesystem/Win32Api.h"

namespace morvane {
namespace {

constexpr DWORD kPieceBytes = 1u << 20;

// Opens one end and checks its handle: Copied when it may be used.
Copy OpenChecked(const CopyEnd& end, DWORD access, DWORD share, DWORD disposition,
                 FileHandle& file) {
    file = FileHandle(::CreateFileW(end.path.c_str(), access, share, nullptr, disposition,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return Copy::Failed;
    // A file just created exclusively is the one made here.
    if (disposition == CREATE_NEW) return Copy::Copied;
    switch (HandleLeadsTo(file.Get(), end.leadsTo)) {
        case LinkCheck::NoLink:
            return Copy::Copied;
        case LinkCheck::Link:
            return Copy::LedElsewhere;
        default:
            return Copy::Failed;
    }
}

bool CopyBytes(const FileHandle& from, const FileHandle& to) {
    // A piece no larger than the file (most are small), and one byte more,
    // so that a file of one piece takes one read and then finds its end.
    const DWORD size = ::GetFileSize(from.Get(), nullptr);
    const DWORD pieceBytes =
        size == INVALID_FILE_SIZE || size >= kPieceBytes ? kPieceBytes : size + 1;
    std::vector<char> piece(pieceBytes);
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(from.Get(), piece.data(), pieceBytes, &read, nullptr)) return false;
        if (read == 0) return true;
        DWORD written = 0;
        // On a full disk WriteFile can succeed with fewer bytes written.
        if (!::WriteFile(to.Get(), piece.data(), read, &written, nullptr) || written != read) {
            if (::GetLastError() == ERROR_SUCCESS) ::SetLastError(ERROR_DISK_FULL);
            return false;
        }
    }
}

// The source's last write time and attributes on the target, as a copy
// gives them; the target's other times stay.
bool CopyTimeAndAttributes(const FileHandle& from, const FileHandle& to) {
    FILE_BASIC_INFO source{};
    if (!::GetFileInformationByHandleEx(from.Get(), FileBasicInfo, &source, sizeof source)) {
        return false;
    }
    FILE_BASIC_INFO target{};
    target.LastWriteTime = source.LastWriteTime;
    target.FileAttributes = source.FileAttributes;
    return ::SetFileInformationByHandle(to.Get(), FileBasicInfo, &target, sizeof target) != FALSE;
}

}  // namespace

Copy CopyFileLeadingTo(const CopyEnd& source, const CopyEnd& target) {
    Copy outcome = Copy::Failed;
    DWORD error = ERROR_SUCCESS;
    {
        FileHandle from;
        FileHandle to;
        outcome = OpenChecked(source, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, from);
        if (outcome == Copy::Copied) {
            outcome = OpenChecked(target, GENERIC_WRITE, 0,
                                  target.missing ? CREATE_NEW : OPEN_EXISTING, to);
        }
        if (outcome == Copy::Copied &&
            !(CopyBytes(from, to) && ::SetEndOfFile(to.Get()) && CopyTimeAndAttributes(from, to))) {
            outcome = Copy::Failed;
        }
        error = ::GetLastError();
    }
    // Closing the handles must not hide why the copy failed.
    if (outcome != Copy::Copied) ::SetLastError(error);
    return outcome;
}

}  // namespace morvane
