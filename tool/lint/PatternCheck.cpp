// GCC 12 warns, wrongly, of an uninitialized function object inside the
// standard library's regular expressions once it inlines their compiler.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "lint/PatternCheck.h"

#include <regex>

#include "matcher/LargeStackThread.h"
#include "matcher/PatternCheck.h"
#include "matcher/PatternLimits.h"

namespace morvane::tool {
namespace {

// The capturing groups of a pattern the engine accepts. Case folding does
// not change them, so the library's own traits count them.
unsigned CountGroups(const std::wstring& pattern) {
    unsigned groups = 0;
    const auto stack = static_cast<std::size_t>(CompileStack(pattern) + kMiB);
    RunOnLargeStack(stack, [&](std::uintptr_t) {
        try {
            groups = std::wregex(pattern, std::regex_constants::ECMAScript).mark_count();
        } catch (...) {
        }
    });
    return groups;
}

}  // namespace

PatternVerdict CheckPattern(const std::wstring& pattern, bool matchCase) {
    PatternVerdict verdict;
    verdict.reason = PatternProblem(pattern, matchCase);
    verdict.compiles = verdict.reason.empty();
    if (verdict.compiles) verdict.groups = CountGroups(pattern);
    return verdict;
}

std::vector<unsigned> ReferencedGroups(const std::wstring& format) {
    std::vector<unsigned> groups;
    const auto digit = [&](std::size_t i) {
        return i < format.size() && format[i] >= L'0' && format[i] <= L'9';
    };
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'$' || i + 1 >= format.size()) continue;
        const wchar_t next = format[i + 1];
        if (next == L'$' || next == L'&' || next == L'`' || next == L'\'') {
            ++i;
            continue;
        }
        if (!digit(i + 1)) continue;
        unsigned number = static_cast<unsigned>(format[i + 1] - L'0');
        ++i;
        if (digit(i + 1)) {
            number = number * 10 + static_cast<unsigned>(format[i + 1] - L'0');
            ++i;
        }
        groups.push_back(number);
    }
    return groups;
}

}  // namespace morvane::tool
