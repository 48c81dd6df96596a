#include "ReplaceRule.h"

#include "RegexReplace.h"

namespace morvane {

std::wstring ReplaceRule::Pattern() const {
    std::wstring pattern =
        (Options & RuleOption::RegularExpression) != 0 ? FindPattern : EscapeRegex(FindPattern);
    if ((Options & RuleOption::WholeWord) != 0) pattern = L"\\b" + pattern + L"\\b";
    return pattern;
}

bool ReplaceRule::Apply(std::wstring& text) const {
    try {
        RegexReplaceOptions options;
        options.matchCase = (Options & RuleOption::MatchCase) != 0;
        options.firstOnly = (Options & RuleOption::FirstOnly) != 0;
        return ReplaceMatches(text, Pattern(), ReplacePattern, options);
    } catch (...) {
        // Only building the pattern can raise here (out of memory).
        return false;
    }
}

std::wstring EscapeRegex(const std::wstring& text) {
    static const std::wstring kMetacharacters = L"^$\\.*+?()[]{}|";
    std::wstring escaped;
    escaped.reserve(text.size() * 2);
    for (const wchar_t c : text) {
        if (kMetacharacters.find(c) != std::wstring::npos) escaped += L'\\';
        escaped += c;
    }
    return escaped;
}

}  // namespace morvane
