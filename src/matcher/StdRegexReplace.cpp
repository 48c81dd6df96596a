// GCC 12 warns, wrongly, of an uninitialized function object inside the
// standard library's regular expressions once it inlines their compiler (a
// moved-from matcher state). The warning has to be off where the library's
// headers are read, so before every include of this file.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "matcher/StdRegexReplace.h"

#include "matcher/CaseFoldingTraits.h"
#include "text/CaseTable.h"
#include "matcher/GuardedIterator.h"
#include "matcher/LargeStackThread.h"
#include "matcher/PatternLimits.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <locale>
#include <new>
#include <optional>
#include <regex>

namespace morvane {
namespace {

using Regex = std::basic_regex<wchar_t, CaseFoldingTraits>;

// A repetition recurses once per character it takes (about 250 to 800 bytes a
// character measured, more with nested groups: the guard covers those).
constexpr std::uint64_t kMatchBytesPerTextUnit = 640 * kFrameScale;
// A thread that cannot get the stack it asks for is asked for half, down to
// this.
constexpr std::uint64_t kMinStack = 2 * kMiB * kFrameScale;
// Steps (moves, comparisons and copies of a position) a replace may take: far
// more than any matching without runaway backtracking takes, which is a few
// dozen per character and pattern unit.
constexpr std::uint64_t kMinSteps = std::uint64_t{1} << 26;
constexpr std::uint64_t kStepsPerUnitPair = 1024;

// Whether the pattern can repeat a part without a bound known from the
// pattern alone ("*", "+", "{n,}"); a bounded repeat "{n}" counts too, since
// it copies its part n times. Without any, the matcher's recursion is bounded
// by the pattern's size. A metacharacter after a backslash is literal; inside
// a bracket it is literal too, which only makes the stack larger.
bool MayRepeat(const std::wstring& pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const wchar_t c = pattern[i];
        if (c == L'\\') {
            ++i;
        } else if (c == L'*' || c == L'+' || c == L'{') {
            return true;
        }
    }
    return false;
}

// A short pattern that repeats nothing recurses no deeper than its own size,
// whatever the text: its expression has no loop, and the matcher's path
// through it is at most as long as the expression. Such a replace (most
// rules: plain text of a few words) needs a few dozen kilobytes of stack and
// runs on the calling thread, sparing a thread per file and rule.
constexpr std::size_t kMaxPatternOnAnyStack = 256;

bool RunsOnAnyStack(const std::wstring& pattern) {
    return pattern.size() <= kMaxPatternOnAnyStack && !MayRepeat(pattern);
}

std::uint64_t WantedStack(const std::wstring& pattern, std::size_t textLength) {
    std::uint64_t stack = CompileStack(pattern) + kMiB;
    if (MayRepeat(pattern)) stack += kMatchBytesPerTextUnit * (std::uint64_t{textLength} + 1);
    return std::min(stack, kMaxStack);
}

std::uint64_t StepsFor(const std::wstring& pattern, std::size_t textLength) {
    const std::uint64_t pairs =
        (std::uint64_t{textLength} + 1) * (std::uint64_t{pattern.size()} + 1);
    const std::uint64_t most = ~std::uint64_t{0};
    return pairs > (most - kMinSteps) / kStepsPerUnitPair ? most
                                                          : kMinSteps + kStepsPerUnitPair * pairs;
}

// What std::regex_replace does, step for step (the matches of one
// regex_iterator, each preceded by the text before it and replaced by the
// formatted match, then the text after the last), counting the matches as it
// goes: a rule's matches are reported even where the replacement gives the
// matched text back.
std::size_t ReplaceAndCount(std::wstring& out, GuardedIterator first, GuardedIterator last,
                            const Regex& regex, const std::wstring& format,
                            std::regex_constants::match_flag_type flags) {
    using Matches = std::regex_iterator<GuardedIterator, wchar_t, CaseFoldingTraits>;
    const Matches end;
    std::size_t count = 0;
    GuardedIterator rest = first;
    for (Matches match(first, last, regex, flags); match != end; ++match) {
        out.append(match->prefix().first, match->prefix().second);
        match->format(std::back_inserter(out), format, flags);
        rest = match->suffix().first;
        ++count;
        if ((flags & std::regex_constants::format_first_only) != 0) break;
    }
    out.append(rest, last);
    return count;
}

}  // namespace

struct StdExpression::Compiled {
    // Declared before the expression, which holds a locale that refers to it.
    std::optional<CaseFoldingCtype> facet;
    Regex regex;
};

StdExpression::StdExpression(std::wstring pattern, bool matchCase, const CaseTable& table)
    : pattern_(std::move(pattern)), matchCase_(matchCase), table_(table) {}

StdExpression::~StdExpression() = default;

CompileResult StdExpression::Known() {
    if (!limitsChecked_) {
        invalid_ = LimitPassed(pattern_) != PatternLimit::None;
        limitsChecked_ = true;
    }
    if (invalid_) return CompileResult::Invalid;
    return compiled_ ? CompileResult::Compiled : CompileResult::NotNow;
}

CompileResult StdExpression::Compile() {
    const CompileResult known = Known();
    if (known != CompileResult::NotNow) return known;
    try {
        auto compiled = std::make_unique<Compiled>();
        std::locale locale = std::locale::classic();
        auto syntax = std::regex_constants::ECMAScript;
        if (!matchCase_) {
            compiled->facet.emplace(table_);
            locale = WithCaseFolding(locale, *compiled->facet);
            syntax |= std::regex_constants::icase;
        }
        compiled->regex.imbue(locale);
        compiled->regex.assign(pattern_, syntax);
        compiled_ = std::move(compiled);
        return CompileResult::Compiled;
    } catch (const std::regex_error&) {
        // The pattern's own error, which comes again at every attempt; also
        // error_space, which the library raises for an expression past its
        // limit of states, whatever memory is free.
        invalid_ = true;
        return CompileResult::Invalid;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
        // The case mapping failed.
        return CompileResult::NotNow;
    }
}

// Reaches the compiled expression for the replace below.
class StdExpressionUse {
  public:
    static const Regex& RegexOf(const StdExpression& expression) {
        return expression.compiled_->regex;
    }
};

namespace {

struct StackUse {
    bool onCallersStack = false;
    std::uintptr_t callersStackEnd = 0;
};

bool ReplaceWith(std::wstring& text, StdExpression& expression, const std::wstring& format,
                 bool firstOnly, StackUse stackUse, std::size_t* matches) {
    // A pattern past what the compiler may be given is refused before it
    // sees it.
    if (expression.Known() == CompileResult::Invalid) return false;
    const std::wstring& pattern = expression.Pattern();
    const auto flags =
        firstOnly ? std::regex_constants::format_first_only : std::regex_constants::format_default;
    const std::uint64_t steps = StepsFor(pattern, text.size());

    bool replaced = false;
    // Memory ran out in the work, which may run on a thread of its own: raised
    // again here, as no fault of the pattern's.
    bool outOfMemory = false;
    std::size_t found = 0;
    std::wstring result;
    // `stackEnd` 0: the stack is not watched (a pattern that runs on any
    // stack).
    const auto work = [&](std::uintptr_t stackEnd) {
        const char top = 0;
        try {
            MatchGuard guard(stackEnd, reinterpret_cast<std::uintptr_t>(&top),
                             static_cast<std::uintptr_t>(kStackMargin), steps);
            // The expression is compiled here, on the stack sized for it.
            if (expression.Compile() != CompileResult::Compiled) return;
            const Regex& regex = StdExpressionUse::RegexOf(expression);
            std::wstring out;
            out.reserve(text.size());
            const wchar_t* const begin = text.data();
            found =
                ReplaceAndCount(out, GuardedIterator(begin, &guard),
                                GuardedIterator(begin + text.size(), &guard), regex, format, flags);
            result.swap(out);
            replaced = true;
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        } catch (...) {
            // A match past its limits, or no case mapping.
            replaced = false;
        }
    };

    const auto finish = [&] {
        if (outOfMemory) throw std::bad_alloc();
        if (!replaced) return false;
        text.swap(result);
        if (matches != nullptr) *matches = found;
        return true;
    };
    if (stackUse.onCallersStack) {
        work(stackUse.callersStackEnd);
        return finish();
    }
    if (RunsOnAnyStack(pattern)) {
        work(0);
        return finish();
    }
    for (std::uint64_t stack = WantedStack(pattern, text.size());; stack /= 2) {
        const std::uint64_t floor = std::max(kMinStack, CompileStack(pattern) + kMiB);
        if (RunOnLargeStack(static_cast<std::size_t>(std::max(stack, floor)), work)) break;
        if (stack <= floor) return false;
    }
    return finish();
}

}  // namespace

bool ReplaceMatches(std::wstring& text, const std::wstring& pattern, const std::wstring& format,
                    StdRegexOptions options, std::size_t* matches) {
    // Letters are folded through the platform's mapping, asked for only the
    // blocks of code units the pattern and the text hold.
    const CaseTable ownTable;
    const CaseTable& table = options.caseTable != nullptr ? *options.caseTable : ownTable;
    StdExpression expression(options.flags.wholeWord ? L"\\b" + pattern + L"\\b" : pattern,
                             options.flags.matchCase, table);
    return ReplaceWith(text, expression, format, options.flags.firstOnly,
                       StackUse{options.onCallersStack, options.callersStackEnd}, matches);
}

bool ReplaceMatches(std::wstring& text, StdExpression& expression, const std::wstring& format,
                    bool firstOnly, std::size_t* matches) {
    return ReplaceWith(text, expression, format, firstOnly, StackUse{}, matches);
}

}  // namespace morvane
