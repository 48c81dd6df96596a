// One file of a file set, and at the same time one entry of the product's
// backup record.
#pragma once

#include "textfile/TextEncoding.h"

#include <optional>
#include <string>

namespace morvane {

struct FileEntry {
    // The file's full path; also the name of its entry in the backup record.
    std::wstring Path;
    // Empty: no backup (yet); "*": the file did not exist before the update;
    // otherwise the path of the backup file.
    std::wstring BackupPath;
    // The backup survives commit.
    bool KeepBackup = false;
    // The file's encoding: none until the file is read (the detected one) or
    // a ContentRule creates it (the one its FileEncoding selects).
    std::optional<TextEncoding> Encoding;
};

}  // namespace morvane
