#include "textfile/TextFileReader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include "filesystem/FileHandle.h"
#include "textfile/EncodingDetector.h"
#include "textfile/RoundTrip.h"

namespace morvane {
namespace {

// Pieces in which FileHoldsText reads a file.
constexpr DWORD kPieceBytes = 4u << 20;

FileHandle OpenForReading(const std::wstring& path) {
    return FileHandle(::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool IsMissing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool IsUtf16(TextEncoding encoding) {
    return encoding == TextEncoding::Utf16LeBom || encoding == TextEncoding::Utf16Le ||
           encoding == TextEncoding::Utf16BeBom || encoding == TextEncoding::Utf16Be;
}

std::wstring DecodeUtf16(const unsigned char* bytes, std::size_t count, bool highByteFirst) {
    std::wstring text((count + 1) / 2, L'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned first = bytes[2 * i];
        const unsigned second = 2 * i + 1 < count ? bytes[2 * i + 1] : 0;
        text[i] = static_cast<wchar_t>(highByteFirst ? first * 256 + second : first + second * 256);
    }
    return text;
}

// Reads the whole file into `bytes` with one read; false when it cannot be
// sized or read, and for a file of 4 GiB or more. The high part of the size
// is asked for so that such a file is refused instead of being read as its
// low 32 bits and written back cut short. A short read is not an error: the
// bytes read are the content.
bool ReadWhole(const FileHandle& file, std::vector<unsigned char>& bytes) {
    DWORD sizeHigh = 0;
    const DWORD size = ::GetFileSize(file.Get(), &sizeHigh);
    if (size == INVALID_FILE_SIZE || sizeHigh != 0) return false;
    bytes.resize(size);
    DWORD read = 0;
    if (!::ReadFile(file.Get(), bytes.data(), size, &read, nullptr)) return false;
    bytes.resize(std::min<DWORD>(read, size));
    return true;
}

// Where a piece of `count` bytes may end so that decoding it on its own gives
// the same units as decoding it with what follows: after the last byte below
// 0x80 for the code pages (no lead byte of a double-byte code page, nor any
// part of a UTF-8 sequence, lies below 0x80, so the next byte starts a
// character afresh), at an even count for UTF-16. 0 when no such place.
std::size_t SafeEnd(const unsigned char* bytes, std::size_t count, TextEncoding encoding) {
    if (IsUtf16(encoding)) return count & ~static_cast<std::size_t>(1);
    for (std::size_t end = count; end > 0; --end) {
        if (bytes[end - 1] < 0x80) return end;
    }
    return 0;
}

}  // namespace

std::wstring DecodeText(const unsigned char* bytes, std::size_t count, TextEncoding encoding) {
    if (bytes == nullptr || count == 0) return std::wstring();
    const char* chars = reinterpret_cast<const char*>(bytes);
    switch (encoding) {
        case TextEncoding::Utf8Bom:
        case TextEncoding::Utf8:
            return FromUtf8(chars, count);
        case TextEncoding::Utf16LeBom:
        case TextEncoding::Utf16Le:
            return DecodeUtf16(bytes, count, false);
        case TextEncoding::Utf16BeBom:
        case TextEncoding::Utf16Be:
            return DecodeUtf16(bytes, count, true);
        default:
            return ToWide(chars, count, CP_ACP);
    }
}

ReadOutcome ReadTextFile(const std::wstring& path, TextFileContent& content) {
    try {
        const FileHandle file = OpenForReading(path);
        if (!file.IsValid()) {
            return IsMissing(::GetLastError()) ? ReadOutcome::Missing : ReadOutcome::Failed;
        }
        std::vector<unsigned char> bytes;
        if (!ReadWhole(file, bytes)) return ReadOutcome::Failed;
        const TextEncoding encoding = DetectEncoding(bytes.data(), bytes.size());
        const std::size_t mark = MarkLengthOf(encoding);
        const unsigned char* payload = bytes.data() + mark;
        const std::size_t count = bytes.size() - mark;
        std::wstring text = DecodeText(payload, count, encoding);
        // Bytes that convert to no text are a failed conversion, not an empty
        // file: taken as empty text, an update would write the file over.
        if (count > 0 && text.empty()) return ReadOutcome::Failed;
        content.roundTrips = RoundTrips(payload, count, encoding, text);
        content.encoding = encoding;
        content.text = std::move(text);
        return ReadOutcome::Read;
    } catch (const std::exception&) {
        // No memory for the bytes or the text: the file is too large to be
        // read here, which is a failed read, not a missing file.
        return ReadOutcome::Failed;
    }
}

bool ReadTextFile(const std::wstring& path, TextEncoding& encoding, std::wstring& text) {
    TextFileContent content;
    const ReadOutcome outcome = ReadTextFile(path, content);
    encoding = content.encoding;
    if (outcome != ReadOutcome::Read) return false;
    text = std::move(content.text);
    return true;
}

bool FileHoldsText(const std::wstring& path, TextEncoding encoding, const std::wstring& text,
                   bool& readable) {
    readable = false;
    try {
        const FileHandle file = OpenForReading(path);
        if (!file.IsValid()) return false;
        std::vector<unsigned char> pending;  // bytes read and not yet compared
        std::size_t compared = 0;            // units of `text` matched so far
        bool markChecked = MarkLengthOf(encoding) == 0;
        bool same = true;
        for (bool atEnd = false; !atEnd;) {
            const std::size_t kept = pending.size();
            pending.resize(kept + kPieceBytes);
            DWORD read = 0;
            if (!::ReadFile(file.Get(), pending.data() + kept, kPieceBytes, &read, nullptr)) {
                return false;
            }
            pending.resize(kept + read);
            atEnd = read == 0;
            if (!same) continue;  // read on only to tell a readable file
            std::size_t from = 0;
            if (!markChecked) {
                const std::size_t length = MarkLengthOf(encoding);
                if (pending.size() < length && !atEnd) continue;
                same = pending.size() >= length &&
                       std::memcmp(pending.data(), MarkOf(encoding), length) == 0;
                markChecked = true;
                from = length;
            }
            const std::size_t end =
                atEnd ? pending.size()
                      : from + SafeEnd(pending.data() + from, pending.size() - from, encoding);
            if (same && end > from) {
                const std::wstring piece = DecodeText(pending.data() + from, end - from, encoding);
                same = !piece.empty() && piece.size() <= text.size() - compared &&
                       text.compare(compared, piece.size(), piece) == 0;
                compared += piece.size();
            }
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(end));
        }
        readable = true;
        return same && compared == text.size();
    } catch (const std::exception&) {
        return false;
    }
}

bool WritesBackUnchanged(const std::wstring& path, TextEncoding encoding,
                         const std::wstring& text) {
    try {
        const FileHandle file = OpenForReading(path);
        if (!file.IsValid()) return false;
        std::vector<unsigned char> bytes;
        if (!ReadWhole(file, bytes)) return false;
        const std::size_t mark = MarkLengthOf(encoding);
        if (bytes.size() < mark ||
            (mark > 0 && std::memcmp(bytes.data(), MarkOf(encoding), mark) != 0)) {
            return false;
        }
        return RoundTrips(bytes.data() + mark, bytes.size() - mark, encoding, text);
    } catch (const std::exception&) {
        return false;
    }
}

std::wstring ToWide(const char* bytes, std::size_t count, UINT codePage) {
    if (bytes == nullptr || count == 0 || count > static_cast<std::size_t>(INT_MAX)) {
        return std::wstring();
    }
    const int length = static_cast<int>(count);
    const int needed = ::MultiByteToWideChar(codePage, 0, bytes, length, nullptr, 0);
    if (needed <= 0) return std::wstring();
    // Converted straight into the text, so that a large file's text is held
    // once, not once in a buffer and again in the text.
    std::wstring text(static_cast<std::size_t>(needed), L'\0');
    const int converted = ::MultiByteToWideChar(codePage, 0, bytes, length, &text[0], needed);
    if (converted <= 0) return std::wstring();
    text.resize(static_cast<std::size_t>(std::min(converted, needed)));
    return text;
}

std::wstring FromUtf8(const char* bytes, std::size_t count) {
    return ToWide(bytes, count, CP_UTF8);
}

}  // namespace morvane
