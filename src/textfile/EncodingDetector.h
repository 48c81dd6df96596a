// Tells a text file's encoding from its first 256 bytes, taken from the bytes
// the reader has read.
#pragma once

#include <array>
#include <cstddef>

#include "textfile/TextEncoding.h"

namespace morvane {

// The encoding of a file that starts with the `count` bytes at `bytes`, from
// the first 256 of them: a mark decides first (UTF-16 big-endian, UTF-16
// little-endian, UTF-8, in that order), then UTF-16 little-endian without mark
// when the first unit is 01..FF and the system's IsTextUnicode agrees, then a
// UTF-8 check of the sample. Never fails; no bytes is Ansi.
TextEncoding DetectEncoding(const unsigned char* bytes, std::size_t count);

// One detection: the sample of one file and the verdict drawn from it.
class EncodingDetector {
  public:
    static constexpr std::size_t kSampleSize = 256;

    // Takes the sample from the first bytes of `bytes` and decides.
    void DetectIn(const unsigned char* bytes, std::size_t count);

    TextEncoding Encoding() const { return encoding_; }
    std::size_t MarkLength() const { return markLength_; }

    // The verdict of the UTF-8 check on `count` bytes: true for UTF-8,
    // false for pure ASCII and for bytes that are not UTF-8.
    static bool LooksLikeUtf8(const unsigned char* bytes, std::size_t count);

  private:
    void Decide();

    std::array<unsigned char, kSampleSize> sample_{};
    std::size_t sampleSize_ = 0;
    TextEncoding encoding_ = TextEncoding::Ansi;
    std::size_t markLength_ = 0;
};

}  // namespace morvane
