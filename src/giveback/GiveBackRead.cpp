/*
 * Gathers what the give-back decides on: where a path leads, then the file's text, bytes and hash,
 * read through one handle that stays open in the HeldRead. CheckGiveBackPath runs first, because
 * OpenAndRead needs the final path it fills in. In both, a missing file is a plain false and other
 * failures are raised.
 */
#include "giveback/GiveBackRead.h"

#include "errors/MessageNumbers.h"
#include "filesystem/FileErrors.h"
#include "filesystem/PathUtils.h"
#include "hashing/Sha256.h"
#include "textfile/TextFileReader.h"
#include "update/GiveBackKeeping.h"

#include <cstdint>

namespace morvane {

std::wstring TrustedFolderOf(const FileSet& set) {
    return IsFullyQualifiedPath(set.Directory) ? set.Directory : std::wstring();
}

bool CheckGiveBackPath(LinkChecker& links, const std::wstring& path, std::wstring& finalPath) {
    switch (links.Check(path, finalPath)) {
        case LinkCheck::NoLink:
            return true;
        case LinkCheck::Missing:
            return false;
        case LinkCheck::Link:
            throw FileFailure(MessageNumber::BehindLink, path);
        case LinkCheck::Unknown:
            break;
    }
    // Only Unknown gets here, so a path whose links could not be checked is refused instead of
    // being passed on to the opening.
    throw FileFailure(MessageNumber::CannotRead, path);
}

bool OpenAndRead(const std::wstring& path, const std::wstring& finalPath, HeldRead& read) {
    read.file.emplace();
    switch (read.file->Open(path, finalPath)) {
        case HeldOpen::Missing:
            return false;
        case HeldOpen::Held:
            break;
        case HeldOpen::Failed:
            throw FileFailure(MessageNumber::CannotRead, path);
        case HeldOpen::LedElsewhere:
            throw FileFailure(MessageNumber::BehindLink, path);
    }
    FoundFile& found = read.found;
    const std::uint64_t size = read.file->Facts().size;
    switch (ReadOpenTextFile(read.file->Handle(), size, found.content, &read.bytes)) {
        case ReadOutcome::Read:
            break;
        case ReadOutcome::Binary:
            // Not a failure: the hash taken below still tells whether a binary file has changed.
            found.binary = true;
            break;
        case ReadOutcome::TooLarge:
            // The give-back decides on whole texts (the merge needs them).
            throw FileFailure(MessageNumber::FileTooLarge, path);
        default:
            throw FileFailure(MessageNumber::CannotRead, path);
    }
    // With a size of 10 and only 4 bytes in the buffer, `kept` is false and the hash is taken
    // through the held file; hashing the part alone would make an unchanged file look changed.
    read.kept = !found.binary && read.bytes.size() == size;
    found.hash = read.kept ? Sha256Hex(Sha256Of(read.bytes.data(), read.bytes.size()))
                           : Sha256HexOfHeld(*read.file, path);
    return true;
}

}  // namespace morvane
