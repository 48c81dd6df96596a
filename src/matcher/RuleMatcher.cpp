#include "matcher/RuleMatcher.h"

#include "matcher/LiteralReplace.h"
#include "matcher/MatchPath.h"
#include "matcher/RegexReplace.h"

namespace morvane {

bool ReplacePlainText(std::wstring& text, const std::wstring& literal, const std::wstring& format,
                      RuleMatchOptions options, const CaseTable& table) noexcept {
    try {
        LiteralOptions literalOptions;
        literalOptions.matchCase = options.matchCase;
        literalOptions.wholeWord = options.wholeWord;
        literalOptions.firstOnly = options.firstOnly;
        CountMatchPath(MatchPath::Literal);
        ReplaceLiteral(text, literal, format, literalOptions, table);
        return true;
    } catch (...) {
        return false;
    }
}

bool ReplaceExpression(std::wstring& text, const std::wstring& pattern, const std::wstring& format,
                       RuleMatchOptions options, const CaseTable& table) noexcept {
    try {
        const std::wstring whole = options.wholeWord ? L"\\b" + pattern + L"\\b" : pattern;
        RegexReplaceOptions standard;
        standard.matchCase = options.matchCase;
        standard.firstOnly = options.firstOnly;
        standard.caseTable = &table;
        CountMatchPath(MatchPath::Standard);
        return ReplaceMatches(text, whole, format, standard);
    } catch (...) {
        return false;
    }
}

}  // namespace morvane
