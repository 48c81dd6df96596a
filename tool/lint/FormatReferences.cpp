#include "lint/FormatReferences.h"

namespace morvane::tool {
namespace {

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

ReferenceKind KindOf(const std::wstring& name) {
    if (name.size() == 2 && name[0] == L'\\') return ReferenceKind::Escape;
    if (name == L"~") return ReferenceKind::Special;
    if (name.size() >= 2 &&
        (name[0] == L'#' || name[0] == L'!' || name[0] == L'$' || name[0] == L'%')) {
        return ReferenceKind::Special;
    }
    if (!name.empty() && name.find_first_not_of(L"0123456789") == std::wstring::npos) {
        return ReferenceKind::RecordField;
    }
    if (IsPropertyName(name)) return ReferenceKind::Property;
    return ReferenceKind::NotAReference;
}

}  // namespace

bool IsPropertyName(const std::wstring& name) {
    if (name.empty() || !(IsAsciiLetter(name[0]) || name[0] == L'_')) return false;
    for (const wchar_t c : name) {
        if (!(IsAsciiLetter(c) || IsDigit(c) || c == L'_' || c == L'.')) return false;
    }
    return true;
}

std::vector<FormatReference> FindFormatReferences(const std::wstring& text) {
    std::vector<FormatReference> references;
    std::size_t i = 0;
    while ((i = text.find(L'[', i)) != std::wstring::npos) {
        std::size_t close;
        if (i + 3 < text.size() && text[i + 1] == L'\\' && text[i + 3] == L']') {
            close = i + 3;
        } else {
            close = text.find(L']', i + 1);
            if (close == std::wstring::npos) break;
            const std::size_t inner = text.rfind(L'[', close);
            if (inner != i) {
                i = inner;
                continue;
            }
        }
        FormatReference reference;
        reference.text = text.substr(i, close - i + 1);
        reference.name = text.substr(i + 1, close - i - 1);
        reference.kind = KindOf(reference.name);
        references.push_back(reference);
        i = close + 1;
    }
    return references;
}

}  // namespace morvane::tool
