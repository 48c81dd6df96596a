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
#include "textfile/TextPieceDecoding.h"

namespace morvane {
namespace {

FileHandle OpenForReading(const std::wstring& path) {
    return FileHandle(::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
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
                             std::vector<unsigned char>* keptBytes, std::wstring* room) {
    try {
        if (keptBytes != nullptr) keptBytes->clear();
        std::wstring text;
        if (room != nullptr) {
            text.swap(*room);
            text.clear();
        }
        // At 4 GiB or more a 32-bit size would cut the file short.
        if (fileSize > 0xFFFFFFFEu || fileSize > SIZE_MAX) return ReadOutcome::TooLarge;
        const std::size_t size = static_cast<std::size_t>(fileSize);
        // Each piece is decoded at the end of the text and checked against
        // its own bytes; pieces end where decoding can stop and start again.
        PieceDecoder decoder(std::nullopt, true, size);
        const auto take = [&](const unsigned char* bytes, std::size_t count, bool atEnd) {
            return decoder.Take(bytes, count, atEnd, text);
        };
        if (!ReadInPieces(file, size, take, keptBytes)) return ReadOutcome::Failed;
        if (decoder.Binary()) return ReadOutcome::Binary;
        if (!decoder.Converted()) return ReadOutcome::Failed;
        content.encoding = decoder.Encoding();
        content.text = std::move(text);
        content.roundTrips = decoder.RoundTrips();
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
