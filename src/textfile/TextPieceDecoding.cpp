#include "textfile/TextPieceDecoding.h"

#include <cstring>

#include "text/CodePage.h"
#include "text/VectorText.h"
#include "textfile/EncodingDetector.h"
#include "textfile/RoundTrip.h"

namespace morvane {
namespace {

bool IsHighByteFirst(TextEncoding encoding) {
    return encoding == TextEncoding::Utf16BeBom || encoding == TextEncoding::Utf16Be;
}

// Ansi and codes outside the seven read in the ANSI code page.
UINT CodePageOf(TextEncoding encoding) {
    return encoding == TextEncoding::Utf8Bom || encoding == TextEncoding::Utf8 ? CP_UTF8 : CP_ACP;
}

}  // namespace

std::size_t SafeEnd(const unsigned char* bytes, std::size_t count, TextEncoding encoding) {
    if (IsUtf16(encoding)) return count & ~static_cast<std::size_t>(1);
    for (std::size_t end = count; end > 0; --end) {
        if (bytes[end - 1] < 0x80) return end;
    }
    return 0;
}

bool AppendDecoded(const unsigned char* bytes, std::size_t count, TextEncoding encoding,
                   std::wstring& text) {
    const std::size_t old = text.size();
    if (IsUtf16(encoding)) {
        const bool highByteFirst = IsHighByteFirst(encoding);
        text.resize(old + (count + 1) / 2);
        UnitsFromUtf16(bytes, count / 2, highByteFirst, &text[old]);
        if (count % 2 != 0) {
            const wchar_t last = bytes[count - 1];
            text.back() = static_cast<wchar_t>(highByteFirst ? last * 256 : last);
        }
        return true;
    }
    return AppendWide(reinterpret_cast<const char*>(bytes), count, CodePageOf(encoding), text);
}

std::size_t UnitsAtMost(std::size_t count, TextEncoding encoding) {
    return IsUtf16(encoding) ? (count + 1) / 2 : count;
}

PieceDecoder::PieceDecoder(std::optional<TextEncoding> known, bool checkRoundTrip,
                           std::size_t reserveFor)
    : encoding_(known.value_or(TextEncoding::Ansi)),
      detected_(false),
      checkRoundTrip_(checkRoundTrip),
      reserveFor_(reserveFor),
      known_(known.has_value()) {}

std::size_t PieceDecoder::Take(const unsigned char* bytes, std::size_t count, bool atEnd,
                               std::wstring& units) {
    std::size_t from = 0;
    if (!detected_) {
        // The mark and the sample come from the first bytes.
        if (count < (known_ ? MarkLengthOf(encoding_) : EncodingDetector::kSampleSize) && !atEnd) {
            return 0;
        }
        if (!known_) encoding_ = DetectEncoding(bytes, count);
        from = std::min(count, MarkLengthOf(encoding_));
        if (reserveFor_ > 0) {
            units.reserve(UnitsAtMost(reserveFor_ > from ? reserveFor_ - from : 0, encoding_));
        }
        detected_ = true;
    }
    // A text file in one of the code pages holds no NUL byte; a program or an
    // image does, and is not read further.
    if (!IsUtf16(encoding_) && std::memchr(bytes + from, 0, count - from) != nullptr) {
        binary_ = true;
        return kStopReading;
    }
    const std::size_t end = atEnd ? count : from + SafeEnd(bytes + from, count - from, encoding_);
    if (end > from) {
        const std::size_t old = units.size();
        if (!AppendDecoded(bytes + from, end - from, encoding_, units)) {
            // Bytes that convert to no text are a failed conversion, not an
            // empty file: taken as empty text, an update would write the
            // file over.
            converted_ = false;
            return kStopReading;
        }
        roundTrips_ = roundTrips_ && (!checkRoundTrip_ ||
                                      morvane::RoundTrips(bytes + from, end - from, encoding_,
                                                          units.data() + old, units.size() - old));
    }
    return end;
}

}  // namespace morvane
