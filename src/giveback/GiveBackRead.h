// How the give-back reads a file of the give-back store and its kept
// original: the path checked for links, the file held open from its read on
// (so that a write of the give-back goes to the very file read), its text
// decoded and its bytes hashed. The uninstall and the preview of a removal
// read the files this one way, so that both decide on the same facts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "backup/OriginalFile.h"
#include "filesystem/HeldFile.h"
#include "filesystem/LinkCheck.h"
#include "giveback/GiveBackDecision.h"

namespace morvane {

// A file as the give-back read it: held from its read to its write.
struct HeldRead {
    std::optional<HeldFile> file;
    FoundFile found;
    std::vector<unsigned char> bytes;
    // `bytes` holds the whole file (one that was read in one piece).
    bool kept = false;

    OriginalFile Original() const { return OriginalFile{*file, bytes, kept}; }
};

// The folder whose links the system made, above which nothing is checked:
// the set's Directory, or none when the uninstall does not know it (a
// property given on the installation's command line only), so that the
// whole path of each file is checked then.
std::wstring TrustedFolderOf(const FileSet& set);

// Checks `path` with `links`: false when it is missing, with where it leads
// in `finalPath` otherwise. Raises BehindLink for a link and
// CannotRead for a check that could not be made.
bool CheckGiveBackPath(LinkChecker& links, const std::wstring& path, std::wstring& finalPath);

// Opens and reads `path`, which the link check found to lead to `finalPath`,
// and hashes its bytes. False when it is missing; raises the file's failure
// (CannotRead, BehindLink, FileTooLarge for a text more than memory holds)
// otherwise.
bool OpenAndRead(const std::wstring& path, const std::wstring& finalPath, HeldRead& read);

}  // namespace morvane
