#include "textfile/TextFileWriter.h"

#include <climits>
#include <vector>

#include "filesystem/FileHandle.h"

namespace morvane {
namespace {

std::string UnitsLowByteFirst(const std::wstring& text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (const wchar_t unit : text) {
        const unsigned u = static_cast<unsigned>(unit) & 0xFFFFu;
        bytes += static_cast<char>(u & 0xFFu);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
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
            return UnitsLowByteFirst(text);
        case TextEncoding::Utf16BeBom:
        case TextEncoding::Utf16Be:
            return UnitsLowByteFirst(SwapByteOrder(text));
        default:
            return std::string();
    }
}

namespace {

bool WriteAll(const FileHandle& file, const void* bytes, std::size_t count) {
    DWORD written = 0;
    return ::WriteFile(file.Get(), bytes, static_cast<DWORD>(count), &written, nullptr) != FALSE;
}

}  // namespace

bool WriteTextFile(const std::wstring& path, const std::wstring& text, TextEncoding encoding,
                   bool createNew) {
    // The payload is built before the open truncates the file: a text that
    // converts to nothing must not leave an empty file behind a success.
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
}

std::string ToMultiByte(const wchar_t* units, std::size_t count, UINT codePage) {
    if (units == nullptr || count == 0 || count > static_cast<std::size_t>(INT_MAX)) {
        return std::string();
    }
    const int length = static_cast<int>(count);
    const int needed =
        ::WideCharToMultiByte(codePage, 0, units, length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return std::string();
    std::vector<char> bytes(static_cast<std::size_t>(needed));
    const int converted =
        ::WideCharToMultiByte(codePage, 0, units, length, bytes.data(), needed, nullptr, nullptr);
    if (converted <= 0) return std::string();
    return std::string(bytes.begin(), bytes.end());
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
