// An existing file that one update holds open from its read to its write.
//
// The file is opened once, for reading and writing, sharing only reads: no
// other process can write, rename or delete it while the update holds it,
// so what is read is what gets backed up and written over (a writer that
// appends in between would otherwise lose its lines). The handle is checked
// right after the open against where the caller's link check found the
// file, and the file must have one name only (HandleIsTheFile).
//
// A file that refuses to be opened for writing is read through a read-only
// handle instead: a file the update turns out not to change is left as it
// is. One that must change and is read-only by its attribute loses the
// attribute through that handle, gets a handle for writing on the same file
// (no name is looked up again) and has its attributes back when the holder
// goes, on every way out.
#pragma once

#include <string>

#include "filesystem/FileHandle.h"
#include "filesystem/LinkCheck.h"

namespace morvane {

enum class HeldOpen {
    Held,
    // The system reports no such file, or no such folder on its path.
    Missing,
    // Anything else: in use, no access, or the handle could not be checked.
    Failed,
    // The handle is on another object than the link check found, or the
    // file has more than one name: nothing was read.
    LedElsewhere,
};

class HeldFile {
  public:
    HeldFile() = default;
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    // Opens and checks the file at `path` (see above); `leadsTo` is where the
    // link check made right before found it (with none, the open Failed).
    // With SizeAndLinks, the attributes and times are asked only by
    // AskAttributes, for a file that is to be backed up or written.
    HeldOpen Open(const std::wstring& path, const std::wstring& leadsTo,
                  FactsAsked asked = FactsAsked::All);
    // Fills in the attributes and times of Facts, if the open did not. False
    // when the system cannot tell them.
    bool AskAttributes();

    HANDLE Handle() const { return file_.Get(); }
    // What the handle told of the file when it was opened.
    const FileFacts& Facts() const { return facts_; }
    // Where the file leads (empty when the system gives no final path).
    const std::wstring& FinalPath() const { return finalPath_; }
    // Which file the handle is on, asked of the system only when wanted.
    // False when it cannot tell.
    bool Identity(FileIdentity& identity) const { return IdentityOf(file_.Get(), identity); }

    // Makes the handle one that can write the file: already so, or a file
    // that is read-only by its attribute (see above). False when the file
    // cannot be written (no access), the attribute cannot be cleared, or
    // another process opened the file since the attribute was cleared; the
    // file keeps its attributes then.
    bool MakeWritable();

    // Moves the handle back to the file's start, for a second pass over it.
    bool Rewind() const;

    // Gives a file that MakeWritable cleared its attributes back; true when
    // nothing was to be done. Called at the end of a successful write, so
    // that a failure is seen; the destructor tries it otherwise.
    bool RestoreAttributes();

  private:
    FileHandle file_;
    FileFacts facts_;
    std::wstring finalPath_;
    bool writable_ = false;
    bool attributesKnown_ = false;
    bool attributesCleared_ = false;
};

}  // namespace morvane
