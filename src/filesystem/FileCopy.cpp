#include "filesystem/FileCopy.h"

#include <vector>

#include "filesystem/FileHandle.h"
#include "filesystem/HandleAttributes.h"
#include "filesystem/LinkCheck.h"
#include "filesystem/NewFile.h"
#include "filesystem/Win32Api.h"

namespace morvane {
namespace {

constexpr DWORD kPieceBytes = 1u << 20;

// What the check of an end's handle makes of it: Copied when it may be used,
// LedElsewhere when a link leads it away, Failed when the check could not tell.
Copy UsableWhen(LinkCheck check) {
    switch (check) {
        case LinkCheck::NoLink:
            return Copy::Copied;
        case LinkCheck::Link:
            return Copy::LedElsewhere;
        default:
            return Copy::Failed;
    }
}

// Opens one end and checks its handle: Copied when it may be used.
Copy OpenChecked(const CopyEnd& end, DWORD access, DWORD share, DWORD disposition,
                 FileHandle& file) {
    if (disposition == CREATE_NEW) {
        switch (CreateNewFile(end.path, end.leadsTo, access, file)) {
            case Creation::Created:
                return Copy::Copied;
            case Creation::MadeElsewhere:
                return Copy::LedElsewhere;
            case Creation::NameTaken:
                ::SetLastError(ERROR_FILE_EXISTS);
                return Copy::Failed;
            case Creation::Failed:
                break;
        }
        return Copy::Failed;
    }
    file = FileHandle(::CreateFileW(end.path.c_str(), access, share, nullptr, disposition,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return Copy::Failed;
    return UsableWhen(HandleLeadsTo(file.Get(), end.leadsTo));
}

// Checks an open handle of one end: Copied when it may be used.
Copy Checked(const CopyEnd& end, const FileHandle& file, FileFacts& facts) {
    return UsableWhen(HandleIsTheFile(file.Get(), end.leadsTo, facts));
}

// Opens an existing target for writing without sharing. One that refuses
// for its read-only attribute loses the attribute through a checked handle
// of its own and is then opened again through that handle (no name looked
// up again); `cleared` then holds the attributes it had, for the way back.
Copy OpenExistingTarget(const CopyEnd& end, FileHandle& file, DWORD& cleared) {
    cleared = 0;
    file = FileHandle(::CreateFileW(end.path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    FileFacts facts;
    if (file.IsValid()) return Checked(end, file, facts);
    if (::GetLastError() != ERROR_ACCESS_DENIED) return Copy::Failed;
    const FileHandle attributes(
        ::CreateFileW(end.path.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!attributes.IsValid()) return Copy::Failed;
    const Copy checked = Checked(end, attributes, facts);
    if (checked != Copy::Copied) return checked;
    if ((facts.attributes & FILE_ATTRIBUTE_READONLY) == 0) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return Copy::Failed;
    }
    if (!SetAttributesOf(attributes.Get(), facts.attributes & ~FILE_ATTRIBUTE_READONLY)) {
        return Copy::Failed;
    }
    file = FileHandle(::ReOpenFile(attributes.Get(), GENERIC_WRITE, 0, 0));
    if (file.IsValid()) {
        cleared = facts.attributes;
        return Copy::Copied;
    }
    const DWORD error = ::GetLastError();
    SetAttributesOf(attributes.Get(), facts.attributes);
    ::SetLastError(error);
    return Copy::Failed;
}

}  // namespace

bool CopyBytes(HANDLE from, HANDLE to) {
    // A piece no larger than the file (most are small), and one byte more,
    // so that a file of one piece takes one read and then finds its end.
    const DWORD size = ::GetFileSize(from, nullptr);
    const DWORD pieceBytes =
        size == INVALID_FILE_SIZE || size >= kPieceBytes ? kPieceBytes : size + 1;
    std::vector<char> piece(pieceBytes);
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(from, piece.data(), pieceBytes, &read, nullptr)) return false;
        if (read == 0) return true;
        DWORD written = 0;
        // On a full disk WriteFile can succeed with fewer bytes written.
        if (!::WriteFile(to, piece.data(), read, &written, nullptr) || written != read) {
            if (::GetLastError() == ERROR_SUCCESS) ::SetLastError(ERROR_DISK_FULL);
            return false;
        }
    }
}

namespace {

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
        DWORD cleared = 0;
        outcome = OpenChecked(source, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, from);
        if (outcome == Copy::Copied) {
            outcome = target.missing ? OpenChecked(target, GENERIC_WRITE, 0, CREATE_NEW, to)
                                     : OpenExistingTarget(target, to, cleared);
        }
        bool copied = false;
        try {
            copied = outcome == Copy::Copied && CopyBytes(from.Get(), to.Get()) &&
                     ::SetEndOfFile(to.Get()) && CopyTimeAndAttributes(from, to);
        } catch (...) {
            // What raised (no memory for a piece) leaves the target as a
            // failed copy does: with its read-only attribute back.
            if (cleared != 0) SetAttributesOf(to.Get(), cleared);
            throw;
        }
        if (outcome == Copy::Copied && !copied) {
            outcome = Copy::Failed;
            // A target that lost its read-only attribute for the copy gets
            // it back.
            const DWORD copyError = ::GetLastError();
            if (cleared != 0) SetAttributesOf(to.Get(), cleared);
            ::SetLastError(copyError);
        }
        error = ::GetLastError();
    }
    // Closing the handles must not hide why the copy failed.
    if (outcome != Copy::Copied) ::SetLastError(error);
    return outcome;
}

}  // namespace morvane
