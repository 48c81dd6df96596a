// The encodings of text files, as signed 32-bit codes, and their byte-order
// marks. The reader detects them and the writer puts the same mark back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvane {

enum class TextEncoding : std::int32_t {
    Ansi = 0,        // the system ANSI code page, no mark (also "cannot tell")
    Utf8Bom = 1,     // EF BB BF, then UTF-8
    Utf8 = 2,        // UTF-8, no mark
    Utf16LeBom = 3,  // FF FE, then 16-bit units low byte first
    Utf16Le = 4,     // 16-bit units low byte first, no mark
    Utf16BeBom = 5,  // FE FF, then 16-bit units high byte first
    Utf16Be = 6,     // 16-bit units high byte first, no mark
};

// The marks, shared by the reader and the writer.
extern const unsigned char kUtf16LeMark[2];
extern const unsigned char kUtf16BeMark[2];
extern const unsigned char kUtf8Mark[3];

// The length of the mark of `encoding`: 3, 2 or 2 for Utf8Bom, Utf16LeBom and
// Utf16BeBom, 0 for every other code (codes outside the seven included).
std::size_t MarkLengthOf(TextEncoding encoding);

// The mark bytes of `encoding`, or null when it has none.
const unsigned char* MarkOf(TextEncoding encoding);

// Whether `encoding` is one of the four of 16-bit units, with or without mark.
bool IsUtf16(TextEncoding encoding);

// The name a person reads for `encoding` ("UTF-8 with byte-order mark"), as
// the installation log and the preview show it; a code outside the seven is
// "encoding N".
std::wstring EncodingName(TextEncoding encoding);

}  // namespace morvane
