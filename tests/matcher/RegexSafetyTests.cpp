// A replace never overflows the stack, whatever the pattern and the text: it
// either finishes or fails with the text unchanged. The standard library's
// matcher recurses once or more per character it takes, and its compiler once
// per term and nesting level of the pattern.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "model/ReplaceRule.h"

namespace morvane {
namespace {

constexpr std::int32_t kRegex = RuleOption::RegularExpression;

std::wstring Repeat(const std::wstring& piece, std::size_t count) {
    std::wstring out;
    out.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) out += piece;
    return out;
}

// True when `rule` either applied and gave `expected`, or failed and left the
// text as it was; which one it was goes to `applied`.
::testing::AssertionResult FinishesOrFailsCleanly(const ReplaceRule& rule,
                                                  const std::wstring& input,
                                                  const std::wstring& expected, bool& applied) {
    std::wstring text = input;
    applied = rule.Apply(text);
    if (applied && text != expected) {
        return ::testing::AssertionFailure() << "applied but the text is not the expected one";
    }
    if (!applied && text != input) {
        return ::testing::AssertionFailure() << "failed but changed the text";
    }
    return ::testing::AssertionSuccess();
}

TEST(RegexSafety, ALongRepetitionRunsOnALargeEnoughStack) {
    // 100,000 letters taken by one repetition: far deeper than the stack of
    // the thread an installer calls the action on.
    for (const wchar_t* pattern : {L"(a|b)*c", L"[ab]*c", L"(?:a|b)+c"}) {
        const ReplaceRule rule(L"S", kRegex, 1, pattern, L"X");
        std::wstring text = Repeat(L"ab", 50000) + L"c!";
        EXPECT_TRUE(rule.Apply(text)) << "pattern " << pattern;
        EXPECT_EQ(text, L"X!") << "pattern " << pattern;
    }
}

TEST(RegexSafety, AMultiMegabyteMatchFinishesOrFailsWithoutCrashing) {
    // 4 million units of text matched by one repetition. The fast engine
    // keeps its state on the heap and finishes; the standard library, which
    // takes the patterns the fast engine cannot (here a range beyond ASCII
    // that ignores case), would need more stack than a 32-bit process can reserve: it
    // stops at its stack limit and fails.
    const std::wstring input = L"<" + Repeat(L"ab", 2 * 1024 * 1024) + L"c>";
    const struct {
        const wchar_t* pattern;
        bool applies;
    } cases[] = {
        {L"(a|b)*c", true},
        {L"(?:(?:a|b)(?=[abc]))*c", true},
        {L"([ab\\u0430-\\u0431])*c", false},
    };
    for (const auto& c : cases) {
        bool applied = false;
        EXPECT_TRUE(FinishesOrFailsCleanly(ReplaceRule(L"S", kRegex, 1, c.pattern, L"X"), input,
                                           L"<X>", applied))
            << "pattern " << c.pattern;
        EXPECT_EQ(applied, c.applies) << "pattern " << c.pattern;
    }
}

TEST(RegexSafety, MultiMegabyteTextsWithShortMatchesSucceed) {
    const std::wstring lines = Repeat(L"key=value; other=thing\r\n", 100000);  // 2.4 MB
    const struct {
        const char* name;
        std::int32_t options;
        const wchar_t* find;
        const wchar_t* replace;
        std::wstring expected;
    } cases[] = {
        {"plain text", 0, L"value", L"v", Repeat(L"key=v; other=thing\r\n", 100000)},
        {"a repetition per line", kRegex, L"key=[^;]*", L"key=1",
         Repeat(L"key=1; other=thing\r\n", 100000)},
        {"groups and whole words", kRegex | RuleOption::WholeWord, L"(\\w+)=(\\w+)", L"$2=$1",
         Repeat(L"value=key; thing=other\r\n", 100000)},
        {"either case", 0, L"OTHER", L"o", Repeat(L"key=value; o=thing\r\n", 100000)},
    };
    for (const auto& c : cases) {
        std::wstring text = lines;
        EXPECT_TRUE(ReplaceRule(L"S", c.options, 1, c.find, c.replace).Apply(text))
            << "case: " << c.name;
        EXPECT_TRUE(text == c.expected) << "case: " << c.name;
    }
}

TEST(RegexSafety, HugePatternsCompileOrFail) {
    const struct {
        const char* name;
        std::int32_t options;
        std::wstring find;
        std::wstring input;
        bool applies;
    } cases[] = {
        {"30,000 nested groups", kRegex, Repeat(L"(", 30000) + L"a" + Repeat(L")", 30000), L"bab",
         true},
        {"300 nested lookaheads", kRegex, Repeat(L"(?=", 300) + L"a" + Repeat(L")", 300) + L"a",
         L"bab", true},
        // Each level would hold tables as large as the whole pattern.
        {"30,000 nested lookaheads", kRegex, Repeat(L"(?=", 30000) + L"a" + Repeat(L")", 30000),
         L"bab", false},
        {"a plain text of 50,000 letters", 0, Repeat(L"x", 50000), Repeat(L"x", 50001), true},
        // Plain text is searched for without an expression, whatever its length.
        {"a plain text of 300,000 letters", 0, Repeat(L"x", 300000), Repeat(L"x", 300001), true},
        {"an escaped text of 300,000 letters", kRegex, Repeat(L"x", 300000), Repeat(L"x", 300001),
         false},
        {"60,000 alternatives", kRegex, Repeat(L"a|", 60000) + L"b", L"b", false},
        {"a repeat too large to build", kRegex, L"(?:a|b){60000}", L"ab", false},
    };
    for (const auto& c : cases) {
        std::wstring text = c.input;
        const bool applied = ReplaceRule(L"S", c.options, 1, c.find, L"").Apply(text);
        EXPECT_EQ(applied, c.applies) << "case: " << c.name;
        if (applied) {
            EXPECT_NE(text, c.input) << "case: " << c.name;
        } else {
            EXPECT_EQ(text, c.input) << "case: " << c.name;
        }
    }
}

TEST(RegexSafety, RunawayBacktrackingStopsAtTheStepLimit) {
    // Each of these tries about 2^40 ways before it could tell there is no
    // match; the replace gives up long before.
    const std::wstring letters = Repeat(L"a", 40);
    // The last one repeats nothing and runs on the calling thread.
    const std::wstring choices = Repeat(L"(a|a)", 40) + L"b";
    // A pattern that must hold a "b" is searched for only on lines that hold
    // one, so the letters share their line with a "b" that a "c" keeps from
    // ending a match of them.
    const std::wstring line = letters + L"cb";
    for (const wchar_t* pattern : {L"(a|a)*b", L"(a*)*b", L"(?:a|aa)*b", choices.c_str()}) {
        const auto start = std::chrono::steady_clock::now();
        std::wstring text = line;
        EXPECT_FALSE(ReplaceRule(L"S", kRegex, 1, pattern, L"X").Apply(text))
            << "pattern " << pattern;
        EXPECT_EQ(text, line) << "pattern " << pattern;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::steady_clock::now() - start)
                                 .count();
        // Not a timing test: an hour would mean the limit did not hold.
        EXPECT_LT(seconds, 600) << "pattern " << pattern;
    }
    // With no "b" on any line there is nothing to search: the patterns the
    // fast engine takes leave the letters as they are, without running away.
    for (const wchar_t* pattern : {L"(a|a)*b", L"(?:a|aa)*b", choices.c_str()}) {
        std::wstring text = letters;
        EXPECT_TRUE(ReplaceRule(L"S", kRegex, 1, pattern, L"X").Apply(text))
            << "pattern " << pattern;
        EXPECT_EQ(text, letters) << "pattern " << pattern;
    }
}

}  // namespace
}  // namespace morvane
