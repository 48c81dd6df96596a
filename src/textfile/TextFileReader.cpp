#include "textfile/TextFileReader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "filesystem/FileErrors.h"
#include "filesystem/FileHandle.h"
#include "filesystem/LinkCheck.h"
#include "textfile/EncodingDetector.h"
#include "textfile/RoundTrip.h"
#include "text/VectorText.h"

namespace morvane {
namespace {

// Pieces in which files are read: a large file's bytes are never held whole
// beside its text.
constexpr DWORD kPieceBytes = 4u << 20;
// What a piece's taker answers to end the reading early.
constexpr std::size_t kStop = ~std::size_t{0};

FileHandle OpenForReading(const std::wstring& path) {
    return FileHandle(::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool IsHighByteFirst(TextEncoding encoding) {
    return encoding == TextEncoding::Utf16BeBom || encoding == TextEncoding::Utf16Be;
}

// Ansi and codes outside the seven read in the ANSI code page.
UINT CodePageOf(TextEncoding encoding) {
    return encoding == TextEncoding::Utf8Bom || encoding == TextEncoding::Utf8 ? CP_UTF8 : CP_ACP;
}

// Appends the units of `count` bytes to `text`, converted in place at its end;
// false when the conversion fails. An odd last byte of UTF-16 makes a unit of
// its own, as if a zero byte followed it.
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

// The most units `count` bytes decode to: one per byte in the code pages
// (UTF-8 included: a four-byte sequence gives two), one per two bytes in
// UTF-16. Reserved at once, so that the text grows in place as it is read.
std::size_t UnitsAtMost(std::size_t count, TextEncoding encoding) {
    return IsUtf16(encoding) ? (count + 1) / 2 : count;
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

// Reads an open file of `size` bytes to its end a piece at a time. After
// each read `take` gets the bytes read and not used yet, and whether the file
// has ended (the last call, which must use them all); it answers how many it
// has used, the rest coming first in the next call, or kStop to end the
// reading. The file is opened without sharing, so it cannot grow or shrink
// meanwhile: it has ended once `size` bytes are read (a file of one piece
// takes one read), or when a read finds nothing more. False when a read
// fails.
template <typename Take>
bool ReadInPieces(HANDLE file, std::size_t size, Take&& take,
                  std::vector<unsigned char>* whole = nullptr) {
    std::vector<unsigned char> pending;
    bool first = true;
    std::size_t total = 0;
    for (;;) {
        const std::size_t kept = pending.size();
        const std::size_t wanted =
            total < size ? std::min<std::size_t>(kPieceBytes, size - total) : kPieceBytes;
        pending.resize(kept + wanted);
        DWORD read = 0;
        if (!::ReadFile(file, pending.data() + kept, static_cast<DWORD>(wanted), &read, nullptr)) {
            return false;
        }
        pending.resize(kept + read);
        total += read;
        const bool atEnd = read == 0 || total == size;
        const std::size_t used = take(pending.data(), pending.size(), atEnd);
        // A file read in one piece leaves its bytes to the caller who asks.
        if (whole != nullptr && first && atEnd && used != kStop) *whole = std::move(pending);
        first = false;
        if (used == kStop || atEnd) return true;
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
    }
}

// The size of an open file, refused (false) at 4 GiB or more: read as the
// low 32 bits of its size, such a file would be written back cut short.
bool SizeOf(HANDLE file, std::size_t& size) {
    DWORD sizeHigh = 0;
    const DWORD low = ::GetFileSize(file, &sizeHigh);
    if (low == INVALID_FILE_SIZE || sizeHigh != 0) return false;
    size = low;
    return true;
}

}  // namespace

ReadOutcome ReadTextFile(const std::wstring& path, TextFileContent& content,
                         const std::wstring& leadsTo) {
    try {
        const FileHandle file = OpenForReading(path);
        if (!file.IsValid()) {
            return IsNotFound(::GetLastError()) ? ReadOutcome::Missing : ReadOutcome::Failed;
        }
        FileFacts facts;
        if (leadsTo.empty()) {
            if (!FactsOf(file.Get(), facts)) return ReadOutcome::Failed;
            return ReadOpenTextFile(file.Get(), facts.size, content);
        }
        switch (HandleIsTheFile(file.Get(), leadsTo, facts)) {
            case LinkCheck::NoLink:
                break;
            case LinkCheck::Link:
                return ReadOutcome::LedElsewhere;
            default:
                return ReadOutcome::Failed;
        }
        return ReadOpenTextFile(file.Get(), facts.size, content);
    } catch (const std::exception&) {
        return ReadOutcome::Failed;
    }
}

ReadOutcome ReadOpenTextFile(HANDLE file, std::uint64_t fileSize, TextFileContent& content,
                             std::vector<unsigned char>* keptBytes) {
    try {
        if (keptBytes != nullptr) keptBytes->clear();
        // At 4 GiB or more a 32-bit size would cut the file short.
        if (fileSize > 0xFFFFFFFEu || fileSize > SIZE_MAX) return ReadOutcome::TooLarge;
        const std::size_t size = static_cast<std::size_t>(fileSize);
        TextEncoding encoding = TextEncoding::Ansi;
        bool detected = false;
        bool converted = true;
        bool binary = false;
        bool roundTrips = true;
        std::wstring text;
        // Each piece is decoded at the end of the text and checked against
        // its own bytes; pieces end where decoding can stop and start again.
        const auto take = [&](const unsigned char* bytes, std::size_t count,
                              bool atEnd) -> std::size_t {
            std::size_t from = 0;
            if (!detected) {
                // The mark and the sample come from the first bytes.
                if (count < EncodingDetector::kSampleSize && !atEnd) return 0;
                encoding = DetectEncoding(bytes, count);
                from = MarkLengthOf(encoding);
                text.reserve(UnitsAtMost(size > from ? size - from : 0, encoding));
                detected = true;
            }
            // A text file in one of the code pages holds no NUL byte; a
            // program or an image does, and is not read further.
            if (!IsUtf16(encoding) && std::memchr(bytes + from, 0, count - from) != nullptr) {
                binary = true;
                return kStop;
            }
            const std::size_t end =
                atEnd ? count : from + SafeEnd(bytes + from, count - from, encoding);
            if (end > from) {
                const std::size_t old = text.size();
                if (!AppendDecoded(bytes + from, end - from, encoding, text)) {
                    // Bytes that convert to no text are a failed conversion,
                    // not an empty file: taken as empty text, an update would
                    // write the file over.
                    converted = false;
                    return kStop;
                }
                roundTrips = roundTrips && RoundTrips(bytes + from, end - from, encoding,
                                                      text.data() + old, text.size() - old);
            }
            return end;
        };
        if (!ReadInPieces(file, size, take, keptBytes)) return ReadOutcome::Failed;
        if (binary) return ReadOutcome::Binary;
        if (!converted) return ReadOutcome::Failed;
        content.encoding = encoding;
        content.text = std::move(text);
        content.roundTrips = roundTrips;
        return ReadOutcome::Read;
    } catch (const std::bad_alloc&) {
        // No memory for the text: the file is too large to be read here.
        return ReadOutcome::TooLarge;
    } catch (const std::length_error&) {
        return ReadOutcome::TooLarge;
    } catch (const std::exception&) {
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

bool FileHoldsText(HANDLE file, TextEncoding encoding, const std::wstring& text, bool& readable) {
    readable = false;
    try {
        std::size_t size = 0;
        if (!SizeOf(file, size)) return false;
        const std::size_t markLength = MarkLengthOf(encoding);
        bool markChecked = markLength == 0;
        bool same = true;
        std::size_t compared = 0;  // units of `text` matched so far
        std::wstring piece;
        const auto take = [&](const unsigned char* bytes, std::size_t count,
                              bool atEnd) -> std::size_t {
            if (!same) return count;  // read on only to tell a readable file
            std::size_t from = 0;
            if (!markChecked) {
                if (count < markLength && !atEnd) return 0;
                same = count >= markLength && std::memcmp(bytes, MarkOf(encoding), markLength) == 0;
                markChecked = true;
                from = markLength;
            }
            const std::size_t end =
                atEnd ? count : from + SafeEnd(bytes + from, count - from, encoding);
            if (same && end > from) {
                piece.clear();
                same = AppendDecoded(bytes + from, end - from, encoding, piece) &&
                       piece.size() <= text.size() - compared &&
                       text.compare(compared, piece.size(), piece) == 0;
                compared += piece.size();
            }
            return end;
        };
        if (!ReadInPieces(file, size, take)) return false;
        readable = true;
        return same && compared == text.size();
    } catch (const std::exception&) {
        return false;
    }
}

bool FileHoldsText(const std::wstring& path, TextEncoding encoding, const std::wstring& text,
                   bool& readable) {
    readable = false;
    const FileHandle file = OpenForReading(path);
    return file.IsValid() && FileHoldsText(file.Get(), encoding, text, readable);
}

}  // namespace morvane
