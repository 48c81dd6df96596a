#include "matcher/CompiledPattern.h"

#include "matcher/BoostPattern.h"

#include <new>
#include <optional>

namespace morvane {
namespace {

std::wstring WholePattern(const std::wstring& pattern, MatchFlags flags) {
    return flags.wholeWord ? L"\\b" + pattern + L"\\b" : pattern;
}

}  // namespace

CompiledPattern::CompiledPattern(const std::wstring& pattern, MatchFlags flags,
                                 const CaseTable& table)
    : flags_(flags), standard_(WholePattern(pattern, flags), flags.matchCase, table) {
    const std::wstring& whole = standard_.Pattern();
    if (whole.size() > kMaxBoostPattern) return;
    const std::optional<std::wstring> fast = BoostEnginePattern(whole, !flags.matchCase);
    if (!fast) return;
    fast_ = std::make_unique<BoostExpression>(*fast, !flags.matchCase, table);
    lineLiteral_ = LineWindowLiteral(whole, !flags.matchCase).value_or(std::wstring());
}

CompiledPattern::~CompiledPattern() = default;

bool CompiledPattern::Replace(std::wstring& text, const std::wstring& format,
                              std::size_t* matches) {
    try {
        // The fast engine takes what it matches exactly as the standard
        // library does, once the standard library has accepted the pattern
        // (which decides validity); what it gives up on goes on below.
        if (fast_) {
            if (standard_.Compile() != CompileResult::Compiled) {
                engines_.Count(MatchEngine::Boost);
                return false;
            }
            if (BoostReplace(text, *fast_, format, flags_.firstOnly, lineLiteral_, matches) ==
                BoostResult::Replaced) {
                engines_.Count(MatchEngine::Boost);
                if (!lineLiteral_.empty()) engines_.Count(MatchEngine::LineWindow);
                return true;
            }
        }
        engines_.Count(MatchEngine::StdRegex);
        return ReplaceMatches(text, standard_, format, flags_.firstOnly, matches);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // Whatever else a way raises means it could not finish the replace.
        return false;
    }
}

}  // namespace morvane
