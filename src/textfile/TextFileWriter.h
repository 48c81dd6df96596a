// Writing text to a file in a given encoding. The conversion of text to bytes
// in a code page is text/CodePage.h, included here for the writer's users.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "filesystem/HeldFile.h"
#include "filesystem/LinkCheck.h"
#include "filesystem/Win32Api.h"
#include "text/CodePage.h"
#include "textfile/TextEncoding.h"
#include "textfile/TextPieces.h"

namespace morvane {

// Writes `text` to the file at `path` in `encoding`: the encoding's mark, if
// it has one, then the text's bytes (ANSI code page, UTF-8, or 16-bit units
// low or high byte first). The bytes are converted and written a piece of a
// million units at a time, so that a large text's bytes are never held whole
// beside it. With `createNew` the file is created and must not exist yet (a
// file made meanwhile is not written over, nor is a link that leads nowhere
// followed); without it the file must exist, and is written over from its
// start and then cut where the text ends. Returns true when the open
// succeeded and every write wrote all its bytes: a write that reports fewer
// bytes written than asked (a full disk) is a failed write. A non-empty text
// whose first piece converts to no bytes (a failed conversion, a code outside
// the seven, or no memory) is refused before the file is opened, so the file
// keeps its content. After a later failure the file holds the new bytes
// written so far and the old ones after them. In Ansi every character must
// be one the ANSI code page holds as itself (ToMultiByteExactly): a text with
// one it cannot hold is a failed conversion, never written with a best fit
// or a default character. The file is the caller's own (a copy in a folder
// of its own): its handle is compared with no place (WriteMode::callersOwn).
// Never raises.
bool WriteTextFile(const std::wstring& path, const std::wstring& text, TextEncoding encoding,
                   bool createNew);

// Where and how a text is written.
struct WriteMode {
    // The file is created and must not exist yet; else it must exist.
    bool createNew = false;
    // Where the link check made right before found the path to lead
    // (CheckForLinks): for a file that exists, the object it leads to; for
    // one to create, where it must be made. The handle must lead there too,
    // else nothing is written (a file made elsewhere is deleted again); with
    // none, no handle opened by name is used, unless `callersOwn`.
    std::wstring leadsTo;
    // The file is in a folder of the caller's own that no one else writes
    // (the preview's copies, a test's files): a handle opened by name is
    // used without a place to compare it with. Never for a file of the
    // installation.
    bool callersOwn = false;
    // A file that exists and that the caller holds, made writable
    // (HeldFile.h): written through its handle from its start, then cut at
    // the text's end; nothing is opened by name.
    const HeldFile* held = nullptr;
    // With `createNew`: where the made file's identity goes, as soon as the
    // file is made (a later failed write leaves it made); null: not asked.
    std::optional<FileIdentity>* made = nullptr;
    // Given each run of bytes once it is written, in order, the mark first:
    // what the file holds at the end, for whoever keeps its hash. Empty: not
    // asked.
    std::function<void(const void* bytes, std::size_t count)> written;
    // With `held`: given, before each write, the offsets from the file's
    // start at which the write begins and ends; false fails the write. A
    // text made from the held file itself reads here what it still needs of
    // the bytes about to be written over. The handle may be left anywhere:
    // the writer moves it back before it writes, and before it cuts the file
    // at the text's end. Empty: not asked.
    std::function<bool(std::uint64_t from, std::uint64_t to)> beforeWrite;
    // Units converted and written at a time; 0: a million.
    std::size_t pieceUnits = 0;
};

// Why a write failed, as far as it can tell.
enum class WriteFailure {
    // Nothing more is known: the file could not be written.
    Unknown,
    // The file to create was not: something had its name by then.
    NameTaken,
    // The open led elsewhere than `leadsTo`, or a file to create was made
    // elsewhere (and deleted again): a link was swapped in.
    LedElsewhere,
    // The file to create was not: the folder it goes in does not exist.
    FolderMissing,
    // A character of the text is not in the ANSI code page (Ansi only).
    NotHeld,
};

// The same for a text given in pieces, which need not exist whole: a text
// that raises while it is made, or whose sink is refused, is a failed write.
// An existing file is opened without truncation, checked against
// `mode.leadsTo`, written over and then cut at the text's end.
bool WriteTextFile(const std::wstring& path, const TextSource& text, TextEncoding encoding,
                   const WriteMode& mode, WriteFailure& failure);

}  // namespace morvane
