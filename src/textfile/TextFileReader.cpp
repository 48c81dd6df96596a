#include "textfile/TextFileReader.h"

#include <algorithm>
#include <climits>
#include <new>
#include <utility>
#include <vector>

#include "filesystem/FileHandle.h"
#include "textfile/EncodingDetector.h"
#include "textfile/TextFileWriter.h"

namespace morvane {
namespace {

FileHandle OpenForReading(const std::wstring& path) {
    return FileHandle(::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Units of two bytes each; the buffer holds a zero byte past the data, which
// completes the last unit of odd-length data.
std::wstring DecodeUtf16(const std::vector<unsigned char>& buffer, std::size_t count,
                         bool highByteFirst) {
    std::wstring text;
    text.reserve(count / 2 + 1);
    for (std::size_t i = 0; i < count; i += 2) {
        const unsigned first = buffer[i];
        const unsigned second = buffer[i + 1];
        text += static_cast<wchar_t>(highByteFirst ? first * 256 + second : first + second * 256);
    }
    return text;
}

std::wstring Decode(TextEncoding encoding, const std::vector<unsigned char>& buffer,
                    std::size_t count) {
    const char* bytes = reinterpret_cast<const char*>(buffer.data());
    switch (encoding) {
        case TextEncoding::Utf8Bom:
        case TextEncoding::Utf8:
            return FromUtf8(bytes, count);
        case TextEncoding::Utf16LeBom:
        case TextEncoding::Utf16Le:
            return DecodeUtf16(buffer, count, false);
        case TextEncoding::Utf16BeBom:
        case TextEncoding::Utf16Be:
            return DecodeUtf16(buffer, count, true);
        default:
            return ToWide(bytes, count, CP_ACP);
    }
}

bool SameBytes(const std::string& expected, const std::vector<unsigned char>& buffer,
               std::size_t count) {
    return expected.size() == count &&
           std::equal(expected.begin(), expected.end(), buffer.begin(),
                      [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
}

// Reads the whole file, without sharing, into `buffer` (one zero byte past the
// data) and sets `count`; false when it cannot be opened, sized or read, and
// for a file of 4 GiB or more. The high part of the size is asked for so that
// such a file is refused instead of being read as its low 32 bits and written
// back cut short.
bool ReadAll(const FileHandle& file, std::size_t skip, std::vector<unsigned char>& buffer,
             std::size_t& count) {
    if (skip > 0) {
        unsigned char mark[4] = {};
        DWORD read = 0;
        if (!::ReadFile(file.Get(), mark, static_cast<DWORD>(skip), &read, nullptr)) return false;
    }
    DWORD sizeHigh = 0;
    const DWORD size = ::GetFileSize(file.Get(), &sizeHigh);
    if (size == INVALID_FILE_SIZE || sizeHigh != 0) return false;
    // The file may have shrunk since its mark was detected.
    const DWORD remaining = size > skip ? size - static_cast<DWORD>(skip) : 0;
    try {
        buffer.assign(static_cast<std::size_t>(remaining) + 1, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    DWORD read = 0;
    if (!::ReadFile(file.Get(), buffer.data(), remaining, &read, nullptr)) return false;
    count = read;
    return true;
}

}  // namespace

bool ReadTextFile(const std::wstring& path, TextEncoding& encoding, std::wstring& text) {
    EncodingDetector detector(path);
    detector.Detect();
    encoding = detector.Encoding();

    const FileHandle file = OpenForReading(path);
    if (!file.IsValid()) return false;
    std::vector<unsigned char> buffer;
    std::size_t count = 0;
    if (!ReadAll(file, detector.MarkLength(), buffer, count)) return false;
    std::wstring content = Decode(encoding, buffer, count);
    // Bytes that convert to no text are a failed conversion, not an empty
    // file: taken as empty text, an update would write the file over.
    if (count > 0 && content.empty()) return false;
    text = std::move(content);
    return true;
}

bool WritesBackUnchanged(const std::wstring& path, TextEncoding encoding,
                         const std::wstring& text) {
    const FileHandle file = OpenForReading(path);
    if (!file.IsValid()) return false;
    std::vector<unsigned char> buffer;
    std::size_t count = 0;
    if (!ReadAll(file, 0, buffer, count)) return false;
    std::string expected;
    if (const unsigned char* mark = MarkOf(encoding)) {
        expected.assign(reinterpret_cast<const char*>(mark), MarkLengthOf(encoding));
    }
    // An empty text encodes to nothing, which EncodeText cannot tell from a
    // failed conversion; the mark alone is then the whole file.
    if (!text.empty()) {
        const std::string content = EncodeText(text, encoding);
        if (content.empty()) return false;
        expected += content;
    }
    return SameBytes(expected, buffer, count);
}

std::wstring ToWide(const char* bytes, std::size_t count, UINT codePage) {
    if (bytes == nullptr || count == 0 || count > static_cast<std::size_t>(INT_MAX)) {
        return std::wstring();
    }
    const int length = static_cast<int>(count);
    const int needed = ::MultiByteToWideChar(codePage, 0, bytes, length, nullptr, 0);
    if (needed <= 0) return std::wstring();
    std::vector<WCHAR> units(static_cast<std::size_t>(needed));
    const int converted = ::MultiByteToWideChar(codePage, 0, bytes, length, units.data(), needed);
    if (converted <= 0) return std::wstring();
    return std::wstring(units.begin(), units.begin() + needed);
}

std::wstring FromUtf8(const char* bytes, std::size_t count) {
    return ToWide(bytes, count, CP_UTF8);
}

}  // namespace morvane
