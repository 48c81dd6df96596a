// GCC 12 warns, wrongly, inside the standard library's regular expressions
// (see StdRegexReplace.cpp).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "matcher/PatternCheck.h"

#include "matcher/CaseFoldingTraits.h"
#include "text/CaseTable.h"
#include "matcher/LargeStackThread.h"
#include "matcher/PatternLimits.h"

#include <algorithm>
#include <locale>
#include <new>
#include <optional>
#include <regex>

namespace morvane {
namespace {

// Patterns up to this length compile on the calling thread's stack (a few
// dozen kilobytes), longer ones on a thread with the stack they may need.
constexpr std::size_t kMaxPatternOnAnyStack = 256;

std::wstring Widen(const char* text) {
    std::wstring wide;
    for (; *text != '\0'; ++text) wide += static_cast<wchar_t>(static_cast<unsigned char>(*text));
    return wide;
}

std::wstring LimitProblem(PatternLimit limit) {
    switch (limit) {
        case PatternLimit::NumberTooLarge:
            return L"a repeat count or back-reference is above 2147483647";
        case PatternLimit::TooMuchStack:
            return L"the pattern is too long to compile";
        case PatternLimit::TooMuchMemory:
            return L"lookaheads nest too deep for a pattern of this length";
        case PatternLimit::None:
            break;
    }
    return L"";
}

PatternCheckResult Compile(const std::wstring& pattern, bool matchCase,
                           const CaseTable& table) noexcept {
    PatternCheckResult result;
    try {
        std::optional<CaseFoldingCtype> facet;
        std::locale locale = std::locale::classic();
        auto syntax = std::regex_constants::ECMAScript;
        if (!matchCase) {
            facet.emplace(table);
            locale = WithCaseFolding(locale, *facet);
            syntax |= std::regex_constants::icase;
        }
        std::basic_regex<wchar_t, CaseFoldingTraits> regex;
        regex.imbue(locale);
        regex.assign(pattern, syntax);
        result.groups = regex.mark_count();
    } catch (const std::regex_error& e) {
        result.problem = Widen(e.what());
    } catch (const CaseMappingFailed&) {
        result.problem = L"the platform's case mapping is not available";
    } catch (const std::bad_alloc&) {
        result.problem = L"not enough memory to compile the pattern";
    } catch (...) {
        result.problem = L"the pattern could not be compiled";
    }
    return result;
}

}  // namespace

PatternCheckResult CheckRulePattern(const std::wstring& pattern, bool matchCase) {
    try {
        const PatternLimit limit = LimitPassed(pattern);
        if (limit != PatternLimit::None) return {LimitProblem(limit), 0};
        const CaseTable table;
        if (pattern.size() <= kMaxPatternOnAnyStack) return Compile(pattern, matchCase, table);
        PatternCheckResult result;
        const auto stack = static_cast<std::size_t>(CompileStack(pattern) + kMiB);
        const bool ran = RunOnLargeStack(
            stack, [&](std::uintptr_t) { result = Compile(pattern, matchCase, table); });
        if (!ran) return {L"no thread with the stack to compile the pattern", 0};
        return result;
    } catch (...) {
        return {L"not enough memory to check the pattern", 0};
    }
}

std::wstring PatternProblem(const std::wstring& pattern, bool matchCase) {
    try {
        return CheckRulePattern(pattern, matchCase).problem;
    } catch (...) {
        return L"not enough memory to check the pattern";
    }
}

}  // namespace morvane
