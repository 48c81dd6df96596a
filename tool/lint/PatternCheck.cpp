// GCC 12 warns, wrongly, of an uninitialized function object inside the
// standard library's regular expressions once it inlines their compiler.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "lint/PatternCheck.h"

#include <optional>
#include <regex>

#include "CaseFoldingTraits.h"
#include "CaseTable.h"
#include "LargeStackThread.h"
#include "RegexReplace.h"

namespace morvane::tool {
namespace {

// As much stack as the engine gives its largest compile.
constexpr std::size_t kCompileStack = 256 * 1024 * 1024;

std::wstring Widened(const char* text) {
    std::wstring wide;
    for (const char* c = text; *c != '\0'; ++c)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    return wide;
}

// Compiles the pattern the way the engine does, for the library's reason
// when it fails and the group count when it does not.
PatternVerdict CompileForDetails(const std::wstring& pattern, bool matchCase) {
    PatternVerdict verdict;
    const auto work = [&](std::uintptr_t) {
        try {
            const CaseTable table;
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
            verdict.compiles = true;
            verdict.groups = regex.mark_count();
        } catch (const std::regex_error& e) {
            verdict.reason = Widened(e.what());
        } catch (...) {
            verdict.reason = L"the engine cannot build it";
        }
    };
    if (!RunOnLargeStack(kCompileStack, work)) verdict.reason = L"no thread to compile it on";
    return verdict;
}

}  // namespace

PatternVerdict CheckPattern(const std::wstring& pattern, bool matchCase) {
    PatternVerdict details = CompileForDetails(pattern, matchCase);
    std::wstring empty;
    RegexReplaceOptions options;
    options.matchCase = matchCase;
    if (ReplaceMatches(empty, pattern, L"", options)) {
        details.compiles = true;
        details.reason.clear();
        return details;
    }
    if (details.compiles) {
        details.compiles = false;
        details.reason = L"it is past the size the install-time engine accepts";
    }
    return details;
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
