#include "installer/EscapedFormatting.h"

#include "installer/InstallerServices.h"

namespace morvane {

std::wstring AsLiteralForFormatting(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (const wchar_t c : text) {
        if (c == L'[' || c == L']' || c == L'{' || c == L'}') {
            out += L"[\\";
            out += c;
            out += L']';
        } else {
            out += c;
        }
    }
    return out;
}

std::wstring FormatTextEscaped(MSIHANDLE install, const std::wstring& text,
                               const ValueEscape& escape) {
    std::wstring rewritten;
    rewritten.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find(L'[', at);
        if (open == std::wstring::npos) break;
        rewritten.append(text, at, open - at);
        // The escape of one character: kept for the formatting below.
        if (open + 3 < text.size() && text[open + 1] == L'\\' && text[open + 3] == L']') {
            rewritten.append(text, open, 4);
            at = open + 4;
            continue;
        }
        std::size_t depth = 0;
        std::size_t close = open;
        for (; close < text.size(); ++close) {
            if (text[close] == L'[') ++depth;
            if (text[close] == L']' && --depth == 0) break;
        }
        if (close >= text.size()) {
            // No closing bracket: the formatting below leaves it as it is.
            at = open;
            break;
        }
        const std::wstring reference = text.substr(open, close - open + 1);
        if (reference == L"[]" || reference == L"[~]") {
            rewritten += reference;
        } else {
            rewritten += AsLiteralForFormatting(escape(FormatText(install, reference)));
        }
        at = close + 1;
    }
    rewritten.append(text, at, std::wstring::npos);
    return FormatText(install, rewritten);
}

}  // namespace morvane
