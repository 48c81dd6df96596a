// What a file's new text asks of the encoding it is to be written in, found
// before anything of the file is backed up or written: a text that the ANSI
// code page cannot hold must leave the file as it was, and an ASCII file
// that says it is UTF-8 is written as UTF-8 once it holds more than ASCII.
#pragma once

#include "textfile/TextPieces.h"

namespace morvane {

struct TextFit {
    // A unit above U+007F.
    bool nonAscii = false;
    // Every character is one the ANSI code page holds as itself
    // (ToMultiByteExactly); true when not asked. A conversion the system
    // refuses leaves it true: the write then fails on its own account.
    bool heldByAnsi = true;
};

// Goes through `text` once. With `checkAnsi` the pieces that hold more than
// ASCII are converted to the ANSI code page, in pieces of at most a million
// units that never part a surrogate pair. Raises what `text` raises while it
// is made (std::bad_alloc).
TextFit FitOf(const TextSource& text, bool checkAnsi);

}  // namespace morvane
