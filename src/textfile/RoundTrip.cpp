#include "textfile/RoundTrip.h"

#include <algorithm>
#include <cstring>

#include "filesystem/Win32Api.h"
#include "text/Surrogates.h"
#include "text/VectorText.h"
#include "textfile/TextFileWriter.h"

namespace morvane {
namespace {

// Most units encoded in one piece.
constexpr std::size_t kPieceUnits = 1 << 16;

// Units are turned into bytes this many at a time to be compared.
constexpr std::size_t kComparedUnits = 2048;

bool Utf16RoundTrips(const unsigned char* bytes, std::size_t count, bool highByteFirst,
                     const wchar_t* text, std::size_t n) {
    // Odd-length data decodes to a last unit that encodes to two bytes.
    if (count != n * 2) return false;
    unsigned char encoded[2 * kComparedUnits];
    for (std::size_t i = 0; i < n; i += kComparedUnits) {
        const std::size_t units = std::min(kComparedUnits, n - i);
        Utf16FromUnits(text + i, units, highByteFirst, encoded);
        if (std::memcmp(encoded, bytes + 2 * i, 2 * units) != 0) return false;
    }
    return true;
}

// Whether `count` ASCII units are the next `count` bytes.
bool SameAscii(const wchar_t* units, std::size_t count, const unsigned char* bytes) {
    unsigned char narrowed[kComparedUnits];
    for (std::size_t i = 0; i < count; i += kComparedUnits) {
        const std::size_t chunk = std::min(kComparedUnits, count - i);
        NarrowAscii(units + i, chunk, narrowed);
        if (std::memcmp(narrowed, bytes + i, chunk) != 0) return false;
    }
    return true;
}

// Every code page the system uses for ANSI text, and UTF-8, encodes a unit
// below 0x80 as that one byte, and every unit outside a surrogate pair on its
// own. So runs of ASCII units are compared with the bytes directly, and from
// the first unit that is not ASCII a piece of up to kPieceUnits units (never
// cut inside a surrogate pair) goes through the converter and is compared
// whole.
bool CodePageRoundTrips(const unsigned char* bytes, std::size_t count, UINT codePage,
                        const wchar_t* text, std::size_t n) {
    std::size_t at = 0;  // next byte to compare
    std::size_t i = 0;   // next unit
    while (i < n) {
        const std::size_t ascii = AsciiUnitsAtStart(text + i, n - i);
        if (ascii > 0) {
            if (ascii > count - at || !SameAscii(text + i, ascii, bytes + at)) return false;
            at += ascii;
            i += ascii;
            continue;
        }
        std::size_t end = std::min(n, i + kPieceUnits);
        if (end < n && IsHighSurrogate(text[end - 1])) ++end;
        const std::string piece = ToMultiByte(text + i, end - i, codePage);
        if (piece.empty() || piece.size() > count - at ||
            std::memcmp(piece.data(), bytes + at, piece.size()) != 0) {
            return false;
        }
        at += piece.size();
        i = end;
    }
    return at == count;
}

}  // namespace

bool RoundTrips(const unsigned char* bytes, std::size_t count, TextEncoding encoding,
                const std::wstring& text) {
    return RoundTrips(bytes, count, encoding, text.data(), text.size());
}

bool RoundTrips(const unsigned char* bytes, std::size_t count, TextEncoding encoding,
                const wchar_t* units, std::size_t length) {
    if ((bytes == nullptr && count > 0) || (units == nullptr && length > 0)) return false;
    switch (encoding) {
        case TextEncoding::Ansi:
            return CodePageRoundTrips(bytes, count, CP_ACP, units, length);
        case TextEncoding::Utf8Bom:
        case TextEncoding::Utf8:
            return CodePageRoundTrips(bytes, count, CP_UTF8, units, length);
        case TextEncoding::Utf16LeBom:
        case TextEncoding::Utf16Le:
            return Utf16RoundTrips(bytes, count, false, units, length);
        case TextEncoding::Utf16BeBom:
        case TextEncoding::Utf16Be:
            return Utf16RoundTrips(bytes, count, true, units, length);
        default:
            return false;
    }
}

}  // namespace morvane
