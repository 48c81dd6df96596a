#include "support/TextFileProbes.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "filesystem/FileHandle.h"
#include "filesystem/Win32Api.h"
#include "textfile/EncodingDetector.h"
#include "textfile/RoundTrip.h"
#include "textfile/TextEncoder.h"

namespace morvane::test {
namespace {

FileHandle OpenForReading(const std::wstring& path) {
    return FileHandle(::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Up to `most` bytes from the start of the file with one read; false when it
// cannot be opened, sized or read.
bool ReadStart(const std::wstring& path, std::size_t most, std::vector<unsigned char>& bytes) {
    const FileHandle file = OpenForReading(path);
    if (!file.IsValid()) return false;
    DWORD sizeHigh = 0;
    const DWORD size = ::GetFileSize(file.Get(), &sizeHigh);
    if (size == INVALID_FILE_SIZE || sizeHigh != 0) return false;
    bytes.resize(std::min<std::size_t>(size, most));
    DWORD read = 0;
    if (!::ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
        return false;
    }
    bytes.resize(std::min<std::size_t>(read, bytes.size()));
    return true;
}

}  // namespace

TextEncoding DetectFileEncoding(const std::wstring& path) {
    std::vector<unsigned char> bytes;
    if (!ReadStart(path, EncodingDetector::kSampleSize, bytes)) return TextEncoding::Ansi;
    return DetectEncoding(bytes.data(), bytes.size());
}

bool WritesBackUnchanged(const std::wstring& path, TextEncoding encoding,
                         const std::wstring& text) {
    std::vector<unsigned char> bytes;
    if (!ReadStart(path, static_cast<std::size_t>(-1), bytes)) return false;
    const std::size_t mark = MarkLengthOf(encoding);
    if (bytes.size() < mark ||
        (mark > 0 && std::memcmp(bytes.data(), MarkOf(encoding), mark) != 0)) {
        return false;
    }
    return RoundTrips(bytes.data() + mark, bytes.size() - mark, encoding, text);
}

std::string EncodeText(const std::wstring& text, TextEncoding encoding) {
    std::string bytes;
    if (text.empty() ||
        EncodeUnits(text.data(), text.size(), encoding, bytes) != Conversion::Exact) {
        return std::string();
    }
    return bytes;
}

}  // namespace morvane::test
