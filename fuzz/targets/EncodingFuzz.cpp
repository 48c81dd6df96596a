// Encoding detection and decoding of any file, and the way back. Promises: a
// byte-order mark decides the encoding; a file whose bytes are valid in the
// detected encoding (and, for 16-bit units, of even length) encodes back to
// exactly its bytes, and WritesBackUnchanged says so exactly then; any text
// written with a mark reads back as the same text in the same encoding; no
// handle stays open.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzSandbox.h"

#include "filesystem/Win32Api.h"
#include "standin/FilesControl.h"
#include "support/TextFileProbes.h"
#include "textfile/TextEncoding.h"
#include "textfile/TextFileReader.h"
#include "textfile/TextFileWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvane::fuzz {
namespace {

bool StartsWith(const std::string& bytes, const char* prefix, std::size_t length) {
    return bytes.compare(0, length, prefix, length) == 0 && bytes.size() >= length;
}

TextEncoding MarkedEncoding(const std::string& bytes, bool& marked) {
    marked = true;
    if (StartsWith(bytes, "\xFE\xFF", 2)) return TextEncoding::Utf16BeBom;
    if (StartsWith(bytes, "\xFF\xFE", 2)) return TextEncoding::Utf16LeBom;
    if (StartsWith(bytes, "\xEF\xBB\xBF", 3)) return TextEncoding::Utf8Bom;
    marked = false;
    return TextEncoding::Ansi;
}

// Well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool IsWellFormedUtf8(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        std::uint32_t value = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            value = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > bytes.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            value = (value << 6) | (next & 0x3F);
        }
        const std::uint32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

bool HasLoneSurrogate(const std::wstring& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned unit = static_cast<std::uint16_t>(text[i]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() &&
            static_cast<std::uint16_t>(text[i + 1]) >= 0xDC00 &&
            static_cast<std::uint16_t>(text[i + 1]) <= 0xDFFF) {
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

// Whether the payload is one the encoding represents exactly.
bool EncodesExactly(TextEncoding encoding, const std::string& payload) {
    if (IsUtf16(encoding)) return payload.size() % 2 == 0;
    if (encoding == TextEncoding::Utf8 || encoding == TextEncoding::Utf8Bom) {
        return IsWellFormedUtf8(payload);
    }
    return true;  // every byte of the ANSI code page maps to a unit and back
}

std::string WithMark(TextEncoding encoding, const std::string& payload) {
    const unsigned char* mark = MarkOf(encoding);
    std::string bytes =
        mark != nullptr ? std::string(reinterpret_cast<const char*>(mark), MarkLengthOf(encoding))
                        : std::string();
    return bytes + payload;
}

void CheckWrittenWithMark(const std::wstring& text) {
    const std::wstring path = L"C:\\written.txt";
    for (const TextEncoding encoding :
         {TextEncoding::Utf8Bom, TextEncoding::Utf16LeBom, TextEncoding::Utf16BeBom}) {
        if (encoding == TextEncoding::Utf8Bom && HasLoneSurrogate(text)) continue;
        // A NUL byte outside UTF-16 makes a file binary, no longer read.
        if (encoding == TextEncoding::Utf8Bom && text.find(L'\0') != std::wstring::npos) continue;
        // A file to create must not be there yet.
        ::DeleteFileW(path.c_str());
        Require(WriteTextFile(path, text, encoding, true), "a text is written with a mark");
        TextEncoding readEncoding = TextEncoding::Ansi;
        std::wstring readText = L"unread";
        Require(ReadTextFile(path, readEncoding, readText), "the written file reads");
        Require(readEncoding == encoding, "the written mark is detected");
        Require(readText == text, "the written text reads back unchanged");
    }
}

}  // namespace
}  // namespace morvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace morvane;
    using morvane::fuzz::Require;
    fuzz::ResetSandbox();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzz::WriteSandboxFile("file.txt", bytes);
    const std::wstring path = L"C:\\file.txt";

    TextFileContent content;
    const ReadOutcome outcome = ReadTextFile(path, content);
    if (outcome == ReadOutcome::Binary) {
        const TextEncoding detected = test::DetectFileEncoding(path);
        Require(!IsUtf16(detected) && bytes.find('\0', MarkLengthOf(detected)) != std::string::npos,
                "only a NUL outside UTF-16 makes a file binary");
        Require(standin::OpenFileHandleCount() == 0, "no file handle stays open");
        return 0;
    }
    Require(outcome == ReadOutcome::Read, "a small readable file reads");
    const TextEncoding encoding = content.encoding;
    const std::wstring& text = content.text;
    bool marked = false;
    const TextEncoding markedEncoding = fuzz::MarkedEncoding(bytes, marked);
    if (marked) Require(encoding == markedEncoding, "a byte-order mark decides");
    if (!marked) {
        Require(encoding == TextEncoding::Ansi || encoding == TextEncoding::Utf8 ||
                    encoding == TextEncoding::Utf16Le,
                "without a mark: ANSI, UTF-8 or UTF-16 little-endian");
    }
    if (IsUtf16(encoding)) {
        const std::size_t payload = bytes.size() - MarkLengthOf(encoding);
        Require(text.size() == (payload + 1) / 2, "one unit per two bytes, the odd byte too");
    }

    const std::string payload = bytes.substr(MarkLengthOf(encoding));
    const bool exact = fuzz::WithMark(encoding, test::EncodeText(text, encoding)) == bytes;
    if (fuzz::EncodesExactly(encoding, payload)) {
        Require(exact, "bytes valid in their encoding encode back to themselves");
    }
    Require(test::WritesBackUnchanged(path, encoding, text) == exact,
            "WritesBackUnchanged tells exactly whether the bytes come back");

    fuzz::CheckWrittenWithMark(text);
    Require(standin::OpenFileHandleCount() == 0, "no file handle stays open");
    return 0;
}
