#include "textfile/TextEncoder.h"

#include <algorithm>

#include "text/VectorText.h"

namespace morvane {
namespace {

std::string UnitsInByteOrder(const wchar_t* units, std::size_t count, bool highByteFirst) {
    std::string bytes(count * 2, '\0');
    Utf16FromUnits(units, count, highByteFirst, reinterpret_cast<unsigned char*>(&bytes[0]));
    return bytes;
}

}  // namespace

Conversion EncodeUnits(const wchar_t* units, std::size_t count, TextEncoding encoding,
                       std::string& bytes) {
    switch (encoding) {
        case TextEncoding::Ansi:
            // Every ANSI code page holds ASCII as itself, and its own
            // conversion of ASCII asks nothing of the system.
            if (std::all_of(units, units + count, [](wchar_t unit) {
                    return (static_cast<unsigned>(unit) & 0xFFFFu) < 0x80;
                })) {
                bytes = ToMultiByte(units, count, CP_ACP);
                break;
            }
            return ToMultiByteExactly(units, count, CP_ACP, bytes);
        case TextEncoding::Utf8Bom:
        case TextEncoding::Utf8:
            bytes = ToMultiByte(units, count, CP_UTF8);
            break;
        case TextEncoding::Utf16LeBom:
        case TextEncoding::Utf16Le:
            bytes = UnitsInByteOrder(units, count, false);
            break;
        case TextEncoding::Utf16BeBom:
        case TextEncoding::Utf16Be:
            bytes = UnitsInByteOrder(units, count, true);
            break;
        default:
            bytes.clear();
            break;
    }
    return bytes.empty() ? Conversion::Failed : Conversion::Exact;
}

}  // namespace morvane
