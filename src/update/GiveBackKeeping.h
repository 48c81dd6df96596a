// What the update keeps of a file of a set with GiveBackOnUninstall, so that
// the product's uninstall can give it back: the original's backup, kept past
// commit, and the SHA-256 of the original and of the bytes the update wrote,
// staged in the give-back store for the installation's commit. A repair
// keeps the first original and its hash; only what it left is new.
#pragma once

#include <optional>
#include <string>

#include "backup/GiveBackStore.h"
#include "backup/OriginalFile.h"
#include "hashing/Sha256.h"
#include "backup/FileEntry.h"
#include "model/FileSet.h"
#include "textfile/TextFileWriter.h"
#include "update/UpdateTarget.h"

namespace morvane {

// Sha256Hex of the held file's bytes from its start, read again through its
// handle, which is left at the start. Raises CannotRead (`path`) when it
// cannot be read, the engine's Exception when the hash cannot be had.
std::wstring Sha256HexOfHeld(const HeldFile& file, const std::wstring& path);

class GiveBackKeeping {
  public:
    // Nothing is kept unless `set` has GiveBackOnUninstall. Looks up the
    // file's committed entry through `target`.
    GiveBackKeeping(const FileSet& set, const FileEntry& entry, UpdateTarget& target);

    // Before an existing file's backup: a first original's backup is kept
    // past commit (entry.KeepBackup), and its hash taken from the bytes the
    // read kept, or read again through the held handle. Raises the engine's
    // Exception when the hash cannot be had or the file read again.
    void BeforeBackUp(FileEntry& entry, const OriginalFile& original);
    // Has `mode` hand every byte written to the hash of what the update left.
    void Watch(WriteMode& mode);
    // After the file's text was written (a created file with its identity):
    // the entry waits in the store for the commit. Raises CannotWrite
    // (entry.Path) when it cannot be staged: the uninstall could not give the file back.
    void Stage(const FileEntry& entry);

  private:
    const FileSet& set_;
    UpdateTarget& target_;
    bool active_ = false;
    // The committed entry, for a repair.
    std::optional<GiveBackEntry> first_;
    std::wstring originalHash_;
    std::optional<Sha256Hasher> left_;
};

}  // namespace morvane
