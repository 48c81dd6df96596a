#include "structured/StructuredEdit.h"

#include <algorithm>

namespace morvane {

namespace {

bool IsLineBreak(wchar_t c) { return c == L'\n' || c == L'\r'; }
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

std::size_t ApplySplices(std::wstring& text, std::vector<Splice> splices) {
    std::stable_sort(splices.begin(), splices.end(),
                     [](const Splice& a, const Splice& b) { return a.start < b.start; });
    std::vector<const Splice*> kept;
    for (const Splice& splice : splices) {
        if (!kept.empty()) {
            const Splice& last = *kept.back();
            // Within a removed or replaced piece, or a second insert at the
            // same place: the first one stands.
            if (splice.start < last.end || (splice.start == last.start && last.start == last.end &&
                                            splice.end == splice.start)) {
                continue;
            }
        }
        kept.push_back(&splice);
    }
    if (kept.empty()) return 0;
    std::wstring result;
    std::size_t size = text.size();
    for (const Splice* splice : kept) size += splice->text.size();
    result.reserve(size);
    std::size_t at = 0;
    for (const Splice* splice : kept) {
        result.append(text, at, splice->start - at);
        result += splice->text;
        at = splice->end;
    }
    result.append(text, at, std::wstring::npos);
    text.swap(result);
    return kept.size();
}

std::wstring LineEndOf(const std::wstring& text) {
    const std::size_t at = text.find_first_of(L"\r\n");
    if (at == std::wstring::npos) return std::wstring();
    if (text[at] == L'\r') {
        return at + 1 < text.size() && text[at + 1] == L'\n' ? L"\r\n" : L"\r";
    }
    return L"\n";
}

std::wstring IndentationAt(const std::wstring& text, std::size_t offset) {
    std::size_t start = offset;
    while (start > 0 && IsBlank(text[start - 1])) --start;
    if (start > 0 && !IsLineBreak(text[start - 1])) return std::wstring();
    return text.substr(start, offset - start);
}

std::wstring IndentationUnitOf(const std::wstring& text) {
    for (std::size_t at = text.find_first_of(L"\r\n"); at != std::wstring::npos;
         at = text.find_first_of(L"\r\n", at + 1)) {
        std::size_t end = at + 1;
        while (end < text.size() && IsBlank(text[end])) ++end;
        if (end > at + 1 && end < text.size() && !IsLineBreak(text[end])) {
            return text.substr(at + 1, end - at - 1);
        }
    }
    return L"  ";
}

}  // namespace morvane
