#include "matcher/RuleMatcher.h"

#include "matcher/FastPattern.h"
#include "matcher/FastReplace.h"
#include "matcher/LiteralReplace.h"
#include "matcher/PatternCheck.h"
#include "matcher/MatchPath.h"
#include "matcher/RegexReplace.h"

#include <optional>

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
        // The fast engine takes what it matches exactly as the standard
        // library does, once the standard library has accepted the pattern
        // (which decides validity); what it gives up on goes on below.
        if (whole.size() <= kMaxFastPattern) {
            const std::optional<std::wstring> fast = FastEnginePattern(whole, !options.matchCase);
            if (fast) {
                if (!CompilesAsRulePattern(whole, options.matchCase, table)) {
                    CountMatchPath(MatchPath::Fast);
                    return false;
                }
                if (FastReplace(text, *fast, format, !options.matchCase, options.firstOnly,
                                table) == FastResult::Replaced) {
                    CountMatchPath(MatchPath::Fast);
                    return true;
                }
            }
        }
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
