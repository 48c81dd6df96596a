// A text file's bytes read and decoded a piece at a time. Every reader of a
// file's text goes through these: the whole-text read, the comparison with a
// text in memory and the update of a file too large to hold, so that each
// decodes exactly as the others do.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "filesystem/Win32Api.h"
#include "textfile/TextEncoding.h"

namespace morvane {

// Pieces in which files are read: a large file's bytes are never held whole
// beside its text.
constexpr std::size_t kReadPieceBytes = std::size_t{4} << 20;
// What a piece's taker answers to end the reading early.
constexpr std::size_t kStopReading = ~std::size_t{0};

// Where a piece of `count` bytes may end so that decoding it on its own gives
// the same units as decoding it with what follows: after the last byte below
// 0x80 for the code pages (no lead byte of a double-byte code page, nor any
// part of a UTF-8 sequence, lies below 0x80, so the next byte starts a
// character afresh), at an even count for UTF-16. 0 when no such place.
std::size_t SafeEnd(const unsigned char* bytes, std::size_t count, TextEncoding encoding);

// Appends the units of `count` bytes to `text`, converted in place at its end;
// false when the conversion fails. An odd last byte of UTF-16 makes a unit of
// its own, as if a zero byte followed it.
bool AppendDecoded(const unsigned char* bytes, std::size_t count, TextEncoding encoding,
                   std::wstring& text);

// The most units `count` bytes decode to: one per byte in the code pages
// (UTF-8 included: a four-byte sequence gives two), one per two bytes in
// UTF-16.
std::size_t UnitsAtMost(std::size_t count, TextEncoding encoding);

// Reads an open file of `size` bytes to its end, `pieceBytes` at a time.
// After each read `take` gets the bytes read and not used yet, and whether
// the file has ended (the last call, which must use them all); it answers
// how many it has used, the rest coming first in the next call, or
// kStopReading to end the reading. The file is held without sharing writes,
// so it cannot grow or shrink meanwhile: it has ended once `size` bytes are
// read (a file of one piece takes one read), or when a read finds nothing
// more. With `whole`, a file read in one piece leaves its bytes there (the
// room `whole` held is used again for the reading). False when a read fails.
template <typename Take>
bool ReadInPieces(HANDLE file, std::size_t size, Take&& take,
                  std::vector<unsigned char>* whole = nullptr,
                  std::size_t pieceBytes = kReadPieceBytes) {
    std::vector<unsigned char> pending;
    if (whole != nullptr) {
        pending.swap(*whole);
        pending.clear();
    }
    bool first = true;
    std::size_t total = 0;
    for (;;) {
        const std::size_t kept = pending.size();
        const std::size_t wanted =
            total < size ? std::min<std::size_t>(pieceBytes, size - total) : pieceBytes;
        pending.resize(kept + wanted);
        DWORD read = 0;
        if (!::ReadFile(file, pending.data() + kept, static_cast<DWORD>(wanted), &read, nullptr)) {
            return false;
        }
        pending.resize(kept + read);
        total += read;
        const bool atEnd = read == 0 || total == size;
        const std::size_t used = take(pending.data(), pending.size(), atEnd);
        if (whole != nullptr && first && atEnd && used != kStopReading) *whole = std::move(pending);
        first = false;
        if (used == kStopReading || atEnd) return true;
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
    }
}

// The decoding of a file's pieces as they are read: the encoding detected
// from its first bytes (or given), its mark passed over, each piece decoded
// up to where decoding can stop and start again (SafeEnd) and checked
// against its own bytes (RoundTrips). A file in a code page with a NUL byte
// after its mark is no text: the decoding stops there.
class PieceDecoder {
  public:
    // With `known`, the file's encoding is not detected again: its mark is
    // passed over and its bytes decoded as that. With `checkRoundTrip`
    // false, RoundTrips is not asked. `reserveFor`: the file's size, for the
    // units of its text reserved in the first Take's `units` once its
    // encoding is known; 0 reserves nothing.
    explicit PieceDecoder(std::optional<TextEncoding> known = std::nullopt,
                          bool checkRoundTrip = true, std::size_t reserveFor = 0);

    // Takes the `count` bytes not used yet (ReadInPieces' taker); `atEnd`
    // when they are the file's last. Appends their units to `units` and
    // answers how many bytes it used, or kStopReading when the file is no
    // text (Binary) or its bytes convert to no text (!Converted). May raise
    // std::bad_alloc (and std::length_error) for what it appends.
    std::size_t Take(const unsigned char* bytes, std::size_t count, bool atEnd,
                     std::wstring& units);

    bool Detected() const { return detected_; }
    TextEncoding Encoding() const { return encoding_; }
    bool Binary() const { return binary_; }
    bool Converted() const { return converted_; }
    // Whether every piece decoded so far writes back to its own bytes.
    bool RoundTrips() const { return roundTrips_; }

  private:
    TextEncoding encoding_ = TextEncoding::Ansi;
    bool detected_ = false;
    bool checkRoundTrip_;
    std::size_t reserveFor_;
    bool binary_ = false;
    bool converted_ = true;
    bool roundTrips_ = true;
    bool known_;
};

}  // namespace morvane
