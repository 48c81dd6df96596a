// What a file's new text asks of the encoding it is to be written in, found
// before anything of the file is backed up or written: a text that the ANSI
// code page cannot hold must leave the file as it was, and an ASCII file
// that says it is UTF-8 is written as UTF-8 once it holds more than ASCII.
#pragma once

#include <cstddef>
#include <cstdint>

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

// What a text asks of the ANSI code page, told a piece at a time. Every unit
// below U+0080 is held by each ANSI code page, so only pieces with more than
// ASCII are converted. A high surrogate at the end of what has come so far
// waits for the next piece, which may hold its pair.
class FitSink final : public TextSink {
  public:
    explicit FitSink(bool checkAnsi) : checkAnsi_(checkAnsi) {}

    bool Append(const wchar_t* units, std::size_t count) override;
    // What the whole text asks, once every piece has come.
    TextFit Finish();

    // The bytes of the pieces so far in the ANSI code page, while checkAnsi
    // and every character was held (a surrogate waiting for its pair not
    // yet counted).
    std::uint64_t AnsiBytes() const { return ansiBytes_; }

  private:
    void Check(const wchar_t* units, std::size_t count);
    void CheckWaiting();

    const bool checkAnsi_;
    TextFit fit_;
    bool waiting_ = false;
    wchar_t waitingUnit_ = 0;
    std::uint64_t ansiBytes_ = 0;
};

// Goes through `text` once. With `checkAnsi` the pieces that hold more than
// ASCII are converted to the ANSI code page, in pieces of at most a million
// units that never part a surrogate pair. Raises what `text` raises while it
// is made (std::bad_alloc).
TextFit FitOf(const TextSource& text, bool checkAnsi);

}  // namespace morvane
