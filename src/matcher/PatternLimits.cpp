#include "matcher/PatternLimits.h"

#include <algorithm>
#include <vector>

namespace morvane {
namespace {

// Compiling takes at most about 200 bytes a pattern unit (measured).
constexpr std::uint64_t kCompileBytesPerPatternUnit = 512 * kFrameScale;

// Each nested lookahead runs a matcher of its own with tables as large as
// the whole expression, all alive at once: nesting times size is memory.
// Patterns past this product (a thousand lookaheads deep in a pattern of two
// thousand characters) are refused instead of exhausting memory.
constexpr std::uint64_t kMaxLookaheadWork = 2000000;

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Reads the run of decimal digits at `i` and answers whether its value is
// above kMaxPatternNumber; `i` ends after the run.
bool DigitRunAboveLimit(const std::wstring& pattern, std::size_t& i) {
    std::uint64_t value = 0;
    bool above = false;
    for (; i < pattern.size() && IsDigit(pattern[i]); ++i) {
        value = value * 10 + static_cast<std::uint64_t>(pattern[i] - L'0');
        if (value > kMaxPatternNumber) {
            above = true;
            value = kMaxPatternNumber + 1;  // keeps the sum from overflowing
        }
    }
    return above;
}

// How deep lookaheads ("(?=", "(?!") nest in the pattern. Brackets and
// escaped characters are skipped; a malformed pattern may be miscounted,
// which only matters to the limit.
std::size_t LookaheadDepth(const std::wstring& pattern) {
    std::vector<bool> groups;  // per open group: whether it is a lookahead
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inBracket = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const wchar_t c = pattern[i];
        if (c == L'\\') {
            ++i;
        } else if (inBracket) {
            inBracket = c != L']';
        } else if (c == L'[') {
            inBracket = true;
        } else if (c == L'(') {
            const bool lookahead =
                pattern.compare(i + 1, 2, L"?=") == 0 || pattern.compare(i + 1, 2, L"?!") == 0;
            groups.push_back(lookahead);
            if (lookahead) deepest = std::max(deepest, ++depth);
        } else if (c == L')' && !groups.empty()) {
            if (groups.back()) --depth;
            groups.pop_back();
        }
    }
    return deepest;
}

bool NeedsTooMuchMemory(const std::wstring& pattern) {
    return std::uint64_t{LookaheadDepth(pattern)} * pattern.size() > kMaxLookaheadWork;
}

}  // namespace

bool HasNumberAboveLimit(const std::wstring& pattern) {
    // A digit after a backslash starts a back-reference of every digit that
    // follows ("\0" excepted, which is NUL followed by plain digits), inside
    // a bracket too (where the compiler refuses it anyway); outside brackets
    // every run of digits in braces is a count.
    bool inBracket = false;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const wchar_t c = pattern[i];
        if (c == L'\\' && i + 1 < pattern.size()) {
            ++i;
            if (IsDigit(pattern[i]) && pattern[i] != L'0') {
                if (DigitRunAboveLimit(pattern, i)) return true;
            } else {
                ++i;
            }
        } else if (inBracket) {
            inBracket = c != L']';
            ++i;
        } else if (c == L'[') {
            inBracket = true;
            ++i;
        } else if (c == L'{') {
            for (++i; i < pattern.size() && pattern[i] != L'}';) {
                if (!IsDigit(pattern[i])) {
                    ++i;
                } else if (DigitRunAboveLimit(pattern, i)) {
                    return true;
                }
            }
        } else {
            ++i;
        }
    }
    return false;
}

std::uint64_t CompileStack(const std::wstring& pattern) {
    return kStackMargin + kCompileBytesPerPatternUnit * (std::uint64_t{pattern.size()} + 64);
}

PatternLimit LimitPassed(const std::wstring& pattern) {
    if (HasNumberAboveLimit(pattern)) return PatternLimit::NumberTooLarge;
    if (CompileStack(pattern) > kMaxStack) return PatternLimit::TooMuchStack;
    if (NeedsTooMuchMemory(pattern)) return PatternLimit::TooMuchMemory;
    return PatternLimit::None;
}

}  // namespace morvane
