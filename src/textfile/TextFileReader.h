// Reading a whole text file in its own encoding. The conversion of bytes in a
// code page to text is text/CodePage.h, included here for the reader's users.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "filesystem/Win32Api.h"
#include "text/CodePage.h"
#include "textfile/TextEncoding.h"

namespace morvane {

// How a read of a text file ended.
enum class ReadOutcome {
    Read,     // the file was read; its content is filled in
    Missing,  // the system reports no such file, or no such folder on its path
    Failed,   // anything else: the file is there, or cannot be told not to be
    // The open led elsewhere than the caller's link check found: a link was
    // swapped in since. Nothing was read.
    LedElsewhere,
    // The file holds a NUL byte and is not UTF-16 (by its mark or the
    // detection's rule): a program, an image, no text file. Read no further
    // than its first NUL; nothing is decoded.
    Binary,
    // The file is there and readable, but its text is more than this
    // process can hold in memory (or its size more than a read can take).
    TooLarge,
};

// What one read of a text file gives.
struct TextFileContent {
    // Detected from the file's first bytes; Ansi until a read succeeds.
    TextEncoding encoding = TextEncoding::Ansi;
    // The content after the mark, decoded the encoding's way.
    std::wstring text;
    // Whether `text` written back in `encoding` gives exactly the bytes read
    // (RoundTrips). When it does not, a changed text must not be written.
    bool roundTrips = false;
};

// Opens the file once, without sharing, reads it whole, detects its encoding
// from the bytes read and decodes them (invalid input replaced as the system
// converts it; odd-length UTF-16 data ends in a unit of its last byte).
// A file whose bytes after the mark hold a NUL and that is not read as UTF-16
// is Binary, and its content is not filled in.
// Missing only when the open fails with "file not found" or "path not found";
// every other failure of the open, the size or the read is Failed, as is a
// file whose bytes convert to no text; a file of 4 GiB or more (its 32-bit
// size would cut it short), or too large for the memory its text needs, is
// TooLarge. `content` is replaced only on Read. With `leadsTo` (where a link
// check made right before found the path to lead, CheckForLinks), the open
// handle must lead there too, else nothing is read (HandleLeadsTo: Link gives
// LedElsewhere, Unknown Failed); without it the handle is compared with
// nothing, for a caller that only looks at the text and changes nothing.
// Never raises.
ReadOutcome ReadTextFile(const std::wstring& path, TextFileContent& content,
                         const std::wstring& leadsTo = std::wstring());

// The same read of a file open for reading, `size` bytes (as its handle
// told), from the handle's position to its end; Read, Binary, TooLarge or
// Failed. With
// `keptBytes`, a file small enough to be read in one piece (4 MiB) leaves
// its bytes there, for a backup made from them; otherwise it is left empty.
// The room `keptBytes` and `room` (when given) already hold is used again
// for the bytes and the text, so that a pass over many files does not make
// fresh buffers for each; `room` is left empty.
ReadOutcome ReadOpenTextFile(HANDLE file, std::uint64_t size, TextFileContent& content,
                             std::vector<unsigned char>* keptBytes = nullptr,
                             std::wstring* room = nullptr);

// The same read in the shape of the other file operations: true on Read, with
// `text` replaced; `encoding` is set either way (Ansi when nothing could be
// read) and `text` is left as it was on failure.
bool ReadTextFile(const std::wstring& path, TextEncoding& encoding, std::wstring& text);

// Whether the file at `path` holds exactly `text` in `encoding` now: its
// mark, then bytes that decode to `text`. It is read a piece at a time, so
// no second copy of a large text is made. False with `readable` false when
// it cannot be opened or read. Never raises.
bool FileHoldsText(const std::wstring& path, TextEncoding encoding, const std::wstring& text,
                   bool& readable);
// The same of an open file, read from the handle's position on.
bool FileHoldsText(HANDLE file, TextEncoding encoding, const std::wstring& text, bool& readable);

}  // namespace morvane
