#include "textfile/DeclaredUtf8.h"

#include <algorithm>
#include <optional>

#include "filesystem/PathUtils.h"

namespace morvane {
namespace {

bool IsXmlSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

wchar_t AsciiLower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; }

bool EqualsIgnoringCase(const std::wstring& text, const wchar_t* expected) {
    const std::wstring lower(expected);
    return text.size() == lower.size() &&
           std::equal(text.begin(), text.end(), lower.begin(),
                      [](wchar_t a, wchar_t b) { return AsciiLower(a) == b; });
}

bool IsAscii(const std::wstring& text) {
    return std::all_of(text.begin(), text.end(),
                       [](wchar_t c) { return (static_cast<unsigned>(c) & 0xFFFFu) < 0x80; });
}

// Reads the pseudo-attributes of an XML declaration, from `at` (just past
// "<?xml") to its "?>". Answers whether the declaration is well formed as
// far as they go; `encoding` is the value of the one named "encoding", if
// there is one.
bool ReadDeclaration(const std::wstring& text, std::size_t at,
                     std::optional<std::wstring>& encoding) {
    encoding.reset();
    for (;;) {
        const std::size_t name = at;
        while (at < text.size() && IsXmlSpace(text[at])) ++at;
        if (text.compare(at, 2, L"?>") == 0) return true;
        // Each pseudo-attribute follows white space.
        if (at == name) return false;
        const std::size_t nameStart = at;
        while (at < text.size() && text[at] >= L'a' && text[at] <= L'z') ++at;
        const std::wstring attribute = text.substr(nameStart, at - nameStart);
        while (at < text.size() && IsXmlSpace(text[at])) ++at;
        if (attribute.empty() || at >= text.size() || text[at] != L'=') return false;
        ++at;
        while (at < text.size() && IsXmlSpace(text[at])) ++at;
        if (at >= text.size() || (text[at] != L'"' && text[at] != L'\'')) return false;
        const wchar_t quote = text[at++];
        const std::size_t end = text.find(quote, at);
        if (end == std::wstring::npos) return false;
        if (attribute == L"encoding") encoding = text.substr(at, end - at);
        at = end + 1;
    }
}

bool DeclaresUtf8(const std::wstring& text) {
    std::size_t at = 0;
    while (at < text.size() && IsXmlSpace(text[at])) ++at;
    if (text.compare(at, 5, L"<?xml") != 0) return false;
    at += 5;
    // "<?xml-stylesheet" is a processing instruction, not the declaration.
    if (at < text.size() && !IsXmlSpace(text[at])) return false;
    std::optional<std::wstring> encoding;
    if (!ReadDeclaration(text, at, encoding)) return false;
    return !encoding || EqualsIgnoringCase(*encoding, L"utf-8");
}

}  // namespace

bool SaysItIsUtf8(const std::wstring& path, const std::wstring& text) {
    const bool json = EqualsIgnoringCase(FileExtensionOf(path), L"json");
    return (json || DeclaresUtf8(text)) && IsAscii(text);
}

}  // namespace morvane
