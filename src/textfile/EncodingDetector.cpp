#include "textfile/EncodingDetector.h"

#include <algorithm>

#include "filesystem/Win32Api.h"

namespace morvane {
namespace {

bool IsContinuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

}  // namespace

TextEncoding DetectEncoding(const unsigned char* bytes, std::size_t count) {
    EncodingDetector detector;
    detector.DetectIn(bytes, count);
    return detector.Encoding();
}

void EncodingDetector::DetectIn(const unsigned char* bytes, std::size_t count) {
    sampleSize_ = bytes == nullptr ? 0 : std::min(count, sample_.size());
    std::copy(bytes, bytes + sampleSize_, sample_.begin());
    Decide();
}

void EncodingDetector::Decide() {
    const std::size_t n = sampleSize_;
    const unsigned char* b = sample_.data();
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        encoding_ = TextEncoding::Utf16BeBom;
    } else if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        encoding_ = TextEncoding::Utf16LeBom;
    } else if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        encoding_ = TextEncoding::Utf8Bom;
    } else if (n >= 2 && b[0] != 0 && b[1] == 0 &&
               ::IsTextUnicode(b, static_cast<int>(n), nullptr)) {
        encoding_ = TextEncoding::Utf16Le;
    } else {
        encoding_ = LooksLikeUtf8(b, n) ? TextEncoding::Utf8 : TextEncoding::Ansi;
    }
    markLength_ = MarkLengthOf(encoding_);
}

bool EncodingDetector::LooksLikeUtf8(const unsigned char* bytes, std::size_t count) {
    bool leadSeen = false;
    std::size_t i = 0;
    while (i < count) {
        const unsigned char b = bytes[i];
        if (b == 0x00) return false;
        if (b <= 0x7F) {
            ++i;
            continue;
        }
        if (b <= 0xBF) return false;  // a continuation byte where a lead is due
        leadSeen = true;
        const std::size_t following = count - i - 1;
        if (b <= 0xDF) {
            // A sequence cut off by the end of the sample counts as UTF-8.
            if (following == 0) return true;
            if (b == 0xC0 || !IsContinuation(bytes[i + 1])) return false;
            i += 2;
        } else if (b <= 0xEF) {
            if (following < 2) return true;
            if (b == 0xE0 || !IsContinuation(bytes[i + 1]) || !IsContinuation(bytes[i + 2])) {
                return false;
            }
            i += 3;
        } else {
            return false;  // four-byte sequences are not taken as UTF-8
        }
    }
    return leadSeen;
}

}  // namespace morvane
