#include "textfile/RoundTrip.h"

#include <algorithm>
#include <cstring>

#include "filesystem/Win32Api.h"
#include "text/Surrogates.h"
#include "textfile/TextFileWriter.h"

namespace morvane {
namespace {

// Most units encoded in one piece.
constexpr std::size_t kPieceUnits = 1 << 16;

bool Utf16RoundTrips(const unsigned char* bytes, std::size_t count, bool highByteFirst,
                     const wchar_t* text, std::size_t n) {
    // Odd-length data decodes to a last unit that encodes to two bytes.
    if (count != n * 2) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned first = bytes[2 * i];
        const unsigned second = bytes[2 * i + 1];
        const unsigned unit = highByteFirst ? first * 256 + second : first + second * 256;
        if (unit != (static_cast<unsigned>(text[i]) & 0xFFFFu)) return false;
    }
    return true;
}

// Every code page the system uses for ANSI text, and UTF-8, encodes a unit
// below 0x80 as that one byte, and every unit outside a surrogate pair on its
// own. So ASCII units are compared with the bytes directly, and from the
// first unit that is not ASCII a piece of up to kPieceUnits units (never cut
// inside a surrogate pair) goes through the converter and is compared whole.
bool CodePageRoundTrips(const unsigned char* bytes, std::size_t count, UINT codePage,
                        const wchar_t* text, std::size_t n) {
    std::size_t at = 0;  // next byte to compare
    std::size_t i = 0;   // next unit
    while (i < n) {
        const unsigned unit = static_cast<unsigned>(text[i]) & 0xFFFFu;
        if (unit < 0x80) {
            if (at >= count || bytes[at] != unit) return false;
            ++at;
            ++i;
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
