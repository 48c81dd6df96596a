// One entry of the product's backup record: a file, its backup and what
// rollback holds it to. A file set lists its files as entries, which the
// update pass fills in as it records them (and, while it works on a file,
// with the file's encoding).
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
    // Where the file led when its entry was written: the final path the
    // system gave of the file (or, for a file to create, of its folder and
    // its name). Rollback and commit hold the file to it, so that a folder
    // that was a junction or a substituted drive at the update still is
    // one. Empty when the system gave none, and in entries of earlier
    // versions: the whole path must then be free of links.
    std::wstring LeadsTo;
    // For a file the update created ("*"): that file's identity, as the
    // record keeps it (CreatedAsText, backup/BackupRecord.h), so that
    // rollback deletes that file alone, never another one that has its name
    // by then. Empty until the file is made, and in entries of earlier
    // versions, which rollback deletes by their name.
    std::wstring CreatedAs;
    // For a file with a backup: the SHA-256 of the bytes the backup holds, as
    // the record keeps it (Sha256Hex, hashing/Sha256.h), so that rollback
    // gives back only those bytes.
    // Empty in entries of earlier versions, which keep the checks of the
    // backup's name alone.
    std::wstring BackupHolds;
    // The backup is not the update's own: it is a kept backup that an
    // earlier installation left beside the file, holding the very bytes the
    // update found, so none was made again. Rollback gives the file back
    // from it (its digest, BackupHolds, checked as for any backup) and never
    // deletes it; commit keeps it. Always with KeepBackup.
    bool BorrowsBackup = false;
    // The backup must be the update's own, never borrowed: the uninstall's
    // give-back names it as the file's original and deletes it once it gave
    // the file back (GiveBackOnUninstall).
    bool NeedsOwnBackup = false;
};

}  // namespace morvane
