#include "matcher/RuleMatcher.h"

#include "matcher/BoostPattern.h"
#include "matcher/BoostReplace.h"
#include "matcher/LiteralReplace.h"
#include "matcher/PatternCheck.h"
#include "matcher/EngineCounts.h"
#include "matcher/StdRegexReplace.h"

#include <new>
#include <optional>

namespace morvane {

bool ReplacePlainText(std::wstring& text, const std::wstring& literal, const std::wstring& format,
                      MatchFlags options, const CaseTable& table, std::size_t* matches) {
    try {
        CountEngine(MatchEngine::Literal);
        ReplaceLiteral(text, literal, format, options, table, matches);
        return true;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // Whatever else a way raises means it could not finish the replace.
        return false;
    }
}

bool ReplaceExpression(std::wstring& text, const std::wstring& pattern, const std::wstring& format,
                       MatchFlags options, const CaseTable& table, std::size_t* matches) {
    try {
        const std::wstring whole = options.wholeWord ? L"\\b" + pattern + L"\\b" : pattern;
        // The fast engine takes what it matches exactly as the standard
        // library does, once the standard library has accepted the pattern
        // (which decides validity); what it gives up on goes on below.
        if (whole.size() <= kMaxBoostPattern) {
            const std::optional<std::wstring> fast = BoostEnginePattern(whole, !options.matchCase);
            if (fast) {
                if (!CompilesAsRulePattern(whole, options.matchCase, table)) {
                    CountEngine(MatchEngine::Boost);
                    return false;
                }
                const std::wstring lineLiteral =
                    LineWindowLiteral(whole, !options.matchCase).value_or(std::wstring());
                if (BoostReplace(text, *fast, format, !options.matchCase, options.firstOnly, table,
                                 lineLiteral, matches) == BoostResult::Replaced) {
                    CountEngine(MatchEngine::Boost);
                    if (!lineLiteral.empty()) CountEngine(MatchEngine::LineWindow);
                    return true;
                }
            }
        }
        StdRegexOptions standard;
        standard.flags = options;
        standard.caseTable = &table;
        CountEngine(MatchEngine::StdRegex);
        return ReplaceMatches(text, pattern, format, standard, matches);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // Whatever else a way raises means it could not finish the replace.
        return false;
    }
}

}  // namespace morvane
