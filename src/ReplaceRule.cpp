#include "ReplaceRule.h"

#include "matcher/CaseTable.h"
#include "matcher/RegexReplace.h"

#include <algorithm>

namespace morvane {
namespace {

// Whether `text` holds `literal`, letters folded through the platform's case
// mapping unless `matchCase`: the same comparison the expression's matcher
// makes for each character of an escaped literal.
bool ContainsLiteral(const std::wstring& text, const std::wstring& literal, bool matchCase,
                     const CaseTable& table) {
    if (matchCase) return text.find(literal) != std::wstring::npos;
    const auto same = [&table](wchar_t a, wchar_t b) { return table.Lower(a) == table.Lower(b); };
    return std::search(text.begin(), text.end(), literal.begin(), literal.end(), same) !=
           text.end();
}

}  // namespace

std::wstring ReplaceRule::Pattern() const {
    std::wstring pattern =
        (Options & RuleOption::RegularExpression) != 0 ? FindPattern : EscapeRegex(FindPattern);
    if ((Options & RuleOption::WholeWord) != 0) pattern = L"\\b" + pattern + L"\\b";
    return pattern;
}

bool ReplaceRule::Apply(std::wstring& text) const {
    try {
        // One table serves the search below and the matcher.
        const CaseTable table;
        RegexReplaceOptions options;
        options.caseTable = &table;
        options.matchCase = (Options & RuleOption::MatchCase) != 0;
        options.firstOnly = (Options & RuleOption::FirstOnly) != 0;
        // Plain text that the file does not hold cannot match (WholeWord only
        // narrows the matches further). Most rules meet most files that way,
        // and a search costs a fraction of the expression's matcher.
        const bool literal = (Options & RuleOption::RegularExpression) == 0;
        if (literal && !FindPattern.empty() &&
            !ContainsLiteral(text, FindPattern, options.matchCase, table)) {
            return true;
        }
        return ReplaceMatches(text, Pattern(), ReplacePattern, options);
    } catch (...) {
        // Building the pattern (out of memory) or the case mapping (refused
        // by the platform) can raise here.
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
