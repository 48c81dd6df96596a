#include "textfile/TextFileWriter.h"

#include <algorithm>
#include <climits>
#include <exception>

#include "filesystem/FileHandle.h"

namespace morvane {
namespace {

// Units encoded and written at a time: the bytes of a large text are never
// held whole next to the text.
constexpr std::size_t kPieceUnits = std::size_t{1} << 20;

bool IsKnown(TextEncoding encoding) {
    return encoding >= TextEncoding::Ansi && encoding <= TextEncoding::Utf16Be;
}

bool IsHighSurrogate(wchar_t unit) {
    const unsigned u = static_cast<unsigned>(unit) & 0xFFFFu;
    return u >= 0xD800 && u <= 0xDBFF;
}

std::string UnitsInByteOrder(const wchar_t* units, std::size_t count, bool highByteFirst) {
    std::string bytes(count * 2, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned u = static_cast<unsigned>(units[i]) & 0xFFFFu;
        const char low = static_cast<char>(u & 0xFFu);
        const char high = static_cast<char>(u >> 8);
        bytes[2 * i] = highByteFirst ? high : low;
        bytes[2 * i + 1] = highByteFirst ? low : high;
    }
    return bytes;
}

// The bytes of `count` units (one or more) in `encoding`; empty when the
// conversion fails or the code is not one of the seven.
std::string EncodeUnits(const wchar_t* units, std::size_t count, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Ansi:
            return ToMultiByte(units, count, CP_ACP);
        case TextEncoding::Utf8Bom:
        case TextEncoding::Utf8:
            return ToMultiByte(units, count, CP_UTF8);
        case TextEncoding::Utf16LeBom:
        case TextEncoding::Utf16Le:
            return UnitsInByteOrder(units, count, false);
        case TextEncoding::Utf16BeBom:
        case TextEncoding::Utf16Be:
            return UnitsInByteOrder(units, count, true);
        default:
            return std::string();
    }
}

// Where the piece of `text` that starts at `begin` ends. Every unit outside a
// surrogate pair converts on its own in each of the encodings (no flag asks
// the system to compose characters), so a piece may end anywhere except
// between the two units of a pair.
std::size_t PieceEnd(const std::wstring& text, std::size_t begin) {
    std::size_t end = std::min(text.size(), begin + kPieceUnits);
    if (end < text.size() && IsHighSurrogate(text[end - 1])) ++end;
    return end;
}

// One write of `count` bytes. Only a write of every byte is a success: on a
// full disk WriteFile can succeed with fewer bytes written than asked.
bool WriteAll(const FileHandle& file, const void* bytes, std::size_t count) {
    if (count > static_cast<std::size_t>(UINT_MAX)) return false;
    const DWORD wanted = static_cast<DWORD>(count);
    DWORD written = 0;
    return ::WriteFile(file.Get(), bytes, wanted, &written, nullptr) != FALSE && written == wanted;
}

}  // namespace

std::string EncodeText(const std::wstring& text, TextEncoding encoding) {
    if (text.empty()) return std::string();
    return EncodeUnits(text.data(), text.size(), encoding);
}

bool WriteTextFile(const std::wstring& path, const std::wstring& text, TextEncoding encoding,
                   bool createNew) {
    try {
        // The first piece is converted before the open truncates the file: a
        // text that converts to nothing (a failed conversion, a code outside
        // the seven, no memory) must not leave an empty file behind.
        if (!IsKnown(encoding) && !text.empty()) return false;
        std::size_t end = PieceEnd(text, 0);
        std::string piece = end > 0 ? EncodeUnits(text.data(), end, encoding) : std::string();
        if (end > 0 && piece.empty()) return false;

        const FileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                            createNew ? CREATE_ALWAYS : TRUNCATE_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.IsValid()) return false;
        const unsigned char* mark = MarkOf(encoding);
        if (mark != nullptr && !WriteAll(file, mark, MarkLengthOf(encoding))) return false;
        if (!piece.empty() && !WriteAll(file, piece.data(), piece.size())) return false;
        while (end < text.size()) {
            const std::size_t begin = end;
            end = PieceEnd(text, begin);
            piece = EncodeUnits(text.data() + begin, end - begin, encoding);
            if (piece.empty() || !WriteAll(file, piece.data(), piece.size())) return false;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string ToMultiByte(const wchar_t* units, std::size_t count, UINT codePage) {
    if (units == nullptr || count == 0 || count > static_cast<std::size_t>(INT_MAX)) {
        return std::string();
    }
    const int length = static_cast<int>(count);
    const int needed =
        ::WideCharToMultiByte(codePage, 0, units, length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return std::string();
    // Converted straight into the result: a large text's bytes are held once.
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    const int converted =
        ::WideCharToMultiByte(codePage, 0, units, length, &bytes[0], needed, nullptr, nullptr);
    if (converted <= 0) return std::string();
    bytes.resize(static_cast<std::size_t>(std::min(converted, needed)));
    return bytes;
}

std::string ToUtf8(const std::wstring& text) {
    return ToMultiByte(text.data(), text.size(), CP_UTF8);
}

std::wstring SwapByteOrder(const std::wstring& text) {
    std::wstring swapped(text.size(), L'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned u = static_cast<unsigned>(text[i]) & 0xFFFFu;
        swapped[i] = static_cast<wchar_t>(((u << 8) | (u >> 8)) & 0xFFFFu);
    }
    return swapped;
}

}  // namespace morvane
