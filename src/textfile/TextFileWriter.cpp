#include "textfile/TextFileWriter.h"

#include <algorithm>
#include <climits>
#include <exception>

#include "filesystem/FileHandle.h"

namespace morvane {
namespace {

std::string UnitsInByteOrder(const std::wstring& text, bool highByteFirst) {
    std::string bytes(text.size() * 2, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned u = static_cast<unsigned>(text[i]) & 0xFFFFu;
        const char low = static_cast<char>(u & 0xFFu);
        const char high = static_cast<char>(u >> 8);
        bytes[2 * i] = highByteFirst ? high : low;
        bytes[2 * i + 1] = highByteFirst ? low : high;
    }
    return bytes;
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
    switch (encoding) {
        case TextEncoding::Ansi:
            return ToMultiByte(text.data(), text.size(), CP_ACP);
        case TextEncoding::Utf8Bom:
        case TextEncoding::Utf8:
            return ToUtf8(text);
        case TextEncoding::Utf16LeBom:
        case TextEncoding::Utf16Le:
            return UnitsInByteOrder(text, false);
        case TextEncoding::Utf16BeBom:
        case TextEncoding::Utf16Be:
            return UnitsInByteOrder(text, true);
        default:
            return std::string();
    }
}

bool WriteTextFile(const std::wstring& path, const std::wstring& text, TextEncoding encoding,
                   bool createNew) {
    try {
        // The payload is built before the open truncates the file: a text that
        // converts to nothing must not leave an empty file behind a success,
        // and a text too large for the memory of its payload leaves the file
        // as it was.
        const std::string payload = EncodeText(text, encoding);
        if (!text.empty() && payload.empty()) return false;
        if (payload.size() > static_cast<std::size_t>(UINT_MAX)) return false;

        const FileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                            createNew ? CREATE_ALWAYS : TRUNCATE_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.IsValid()) return false;
        const unsigned char* mark = MarkOf(encoding);
        if (mark != nullptr && !WriteAll(file, mark, MarkLengthOf(encoding))) return false;
        return WriteAll(file, payload.data(), payload.size());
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
