#include "text/CodePage.h"

#include <algorithm>
#include <climits>

namespace morvane {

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

}  // namespace morvane
