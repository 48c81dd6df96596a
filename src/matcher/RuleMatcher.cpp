#include "matcher/RuleMatcher.h"

#include "matcher/CompiledPattern.h"
#include "matcher/EngineCounts.h"
#include "matcher/LiteralReplace.h"

#include <new>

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
        CompiledPattern compiled(pattern, options, table);
        return compiled.Replace(text, format, matches);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // Whatever else a way raises means it could not finish the replace.
        return false;
    }
}

}  // namespace morvane
