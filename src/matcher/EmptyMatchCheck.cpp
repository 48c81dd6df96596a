#include "matcher/EmptyMatchCheck.h"

#include <algorithm>
#include <cstdint>

#include "text/CaseTable.h"
#include "matcher/LargeStackThread.h"
#include "matcher/PatternLimits.h"
#include "matcher/StdRegexReplace.h"

namespace morvane {
namespace {

// Letters of three scripts in both cases, digits, spaces and a tab, the
// punctuation of ASCII, and both kinds of line break. An expression that
// matches the empty text only before or after some kind of character finds
// a position here where it does not.
constexpr wchar_t kProbe[] =
    L"Ab z\u00E9\u00C9\u0436\u0416 09\t.,;:!?'\"-_()[]{}<>/\\|@#$%^&*+=~`\r\nx\n";
constexpr std::size_t kProbeLength = sizeof(kProbe) / sizeof(kProbe[0]) - 1;

// The stack the check's matches may take beyond what compiling needs: the
// probe is a few dozen characters, each worth a few frames of the matcher.
constexpr std::uint64_t kProbeMatchStack = 4 * kMiB * kFrameScale;

std::wstring Literal(const wchar_t* begin, const wchar_t* end) {
    static const std::wstring kMetacharacters = L"^$\\.*+?()[]{}|";
    std::wstring literal;
    for (const wchar_t* c = begin; c != end; ++c) {
        if (kMetacharacters.find(*c) != std::wstring::npos) literal += L'\\';
        literal += *c;
    }
    return literal;
}

// Matches the whole probe exactly when `expression` matches the empty text
// after its first `at` characters: the probe's own characters around it
// leave the expression no character to take, while every assertion in it
// still sees the characters on either side of the position.
std::wstring EmptyAt(const std::wstring& expression, std::size_t at) {
    return L"^" + Literal(kProbe, kProbe + at) + L"(?:" + expression + L")" +
           Literal(kProbe + at, kProbe + kProbeLength) + L"$";
}

// Asks at every position of the probe in turn, on a stack that ends at
// `stackEnd`, and stops at the first where the expression cannot match
// empty text. Raises std::bad_alloc.
bool EmptyAtEveryPosition(const std::wstring& expression, MatchFlags options,
                          const CaseTable& table, std::uintptr_t stackEnd) {
    StdRegexOptions replace;
    replace.flags.matchCase = options.matchCase;
    replace.caseTable = &table;
    replace.onCallersStack = true;
    replace.callersStackEnd = stackEnd;
    // An expression that does not compile is not asked further: put in a
    // group, an unbalanced one could become another expression.
    std::wstring text(kProbe, kProbeLength);
    if (!ReplaceMatches(text, expression, L"", replace)) return false;
    for (std::size_t at = 0; at <= kProbeLength; ++at) {
        text.assign(kProbe, kProbeLength);
        if (!ReplaceMatches(text, EmptyAt(expression, at), L"", replace) || !text.empty()) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool MatchesEmptyEverywhere(const std::wstring& pattern, MatchFlags options) noexcept {
    try {
        const std::wstring expression = options.wholeWord ? L"\\b" + pattern + L"\\b" : pattern;
        const std::wstring longest = EmptyAt(expression, 0);
        if (LimitPassed(longest) != PatternLimit::None) return false;
        const CaseTable table;
        bool everywhere = false;
        const auto check = [&](std::uintptr_t stackEnd) noexcept {
            try {
                everywhere = EmptyAtEveryPosition(expression, options, table, stackEnd);
            } catch (...) {
                everywhere = false;
            }
        };
        const std::uint64_t stack =
            std::min(CompileStack(longest) + kMiB + kProbeMatchStack, kMaxStack);
        return RunOnLargeStack(static_cast<std::size_t>(stack), check) && everywhere;
    } catch (...) {
        return false;
    }
}

}  // namespace morvane
