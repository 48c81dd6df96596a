#include "matcher/RuleMatcher.h"

#include "matcher/CompiledPattern.h"
#include "matcher/LiteralReplace.h"

#include <new>

namespace morvane {

bool ReplacePlainText(std::wstring& text, const std::wstring& literal, const std::wstring& format,
                      MatchFlags options, const CaseTable& table, std::size_t* matches,
                      EngineCounts* engines) {
    try {
        if (engines != nullptr) engines->Count(MatchEngine::Literal);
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
                       MatchFlags options, const CaseTable& table, std::size_t* matches,
                       EngineCounts* engines) {
    // The compiled pattern answers false for whatever keeps it from
    // finishing the replace, and raises only std::bad_alloc.
    CompiledPattern compiled(pattern, options, table);
    const bool replaced = compiled.Replace(text, format, matches);
    if (engines != nullptr) *engines += compiled.Engines();
    return replaced;
}

}  // namespace morvane
