// The folders an update works in, held open while it works there, so that
// none of them can be renamed, deleted or replaced by a link meanwhile.
//
// Each folder is opened without FILE_SHARE_DELETE: a rename or a delete
// opens its object for DELETE access, which the system then refuses with a
// sharing violation, and a folder above a held one cannot be renamed either.
// A swap of a folder for a link to an outside folder, between a check by
// name and a use, is then impossible for any process that goes through the
// system's sharing rules; the checks of each handle stay for one that does
// not (a host process under Wine).
//
// The reparse point itself is opened (FILE_FLAG_OPEN_REPARSE_POINT): what is
// held is the object that has the folder's name, never what a link there
// would lead to (an outside folder, which the update has no business
// holding). A held folder that turns out to be a link, or whose final path
// is not its parent's followed by its name, is reported as one.
//
// One chain at a time, from a top folder down to the folder a file is in;
// holding the chain of the next file keeps the folders the two share and
// releases the others, so the handles held stay as many as the chain is
// deep, and files of one folder cost no open at all.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "filesystem/FileHandle.h"

namespace morvane {

enum class FolderHold {
    // Every folder of the chain is held.
    Held,
    // A folder of the chain is not there (or is no folder): those above it
    // are held, and nothing below it can be.
    Missing,
    // A folder of the chain could not be held for another reason (no
    // access, a path the system cannot open): those above it are held.
    NotHeld,
    // Another process has a folder of the chain open for deleting or
    // renaming it: the folder is being changed under the update.
    InUse,
    // A folder of the chain is a link, or leads elsewhere than its name says.
    Link,
};

class HeldFolders {
  public:
    HeldFolders() = default;
    HeldFolders(const HeldFolders&) = delete;
    HeldFolders& operator=(const HeldFolders&) = delete;

    // Holds `top` and each folder below it down to `folder` (both full
    // paths; `folder` the same as `top` or below it, else `folder` alone is
    // held). Raises nothing beyond running out of memory.
    FolderHold Hold(const std::wstring& top, const std::wstring& folder);

    // Releases every folder.
    void Release() { chain_.clear(); }

    // How many folders are held now.
    std::size_t Count() const { return chain_.size(); }

    // Where the deepest folder held leads, as its own handle tells, when
    // every folder below the top was found to lead to its parent's final
    // path and its name: a file in it must lead there and its name. Empty
    // when the hold cannot tell (nothing held, a folder the system names no
    // final path for, or a name given by its 8.3 alias).
    const std::wstring& FinalPath() const;

  private:
    struct Held {
        std::wstring path;
        FileHandle handle;
        // Where it leads (empty when the system gives no final path).
        std::wstring finalPath;
        // It, and every folder above it up to the top, leads where its
        // name says below the top's final path.
        bool vouched = false;
    };

    // Opens and checks one folder below the last one held.
    FolderHold HoldNext(const std::wstring& path);

    std::vector<Held> chain_;
};

}  // namespace morvane
