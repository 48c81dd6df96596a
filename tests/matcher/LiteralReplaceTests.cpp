// The plain search of a literal rule over texts longer than the pieces it
// folds at a time: matches that straddle two pieces, and texts far longer
// than the random comparison's, give what the standard library gives.
#include <gtest/gtest.h>

#include <string>

#include "ReplaceRule.h"
#include "matcher/RegexReplace.h"

namespace morvane {
namespace {

TEST(LiteralReplace, LongTextsGiveTheStandardLibrarysResult) {
    // "Ab-c" at every 9,973rd unit (a prime, so the matches fall across the
    // folding pieces' boundaries at every offset), in shifting case, and once
    // more right at the end of the text.
    std::wstring text;
    for (int i = 0; i < 200000; ++i) {
        text += static_cast<wchar_t>(L'a' + i % 26);
        if (i % 9973 == 0) text += i % 2 == 0 ? L" Ab-c " : L" aB-C";
    }
    text += L" AB-C";
    for (const std::int32_t options :
         {0, RuleOption::MatchCase, RuleOption::WholeWord, RuleOption::FirstOnly}) {
        RegexReplaceOptions standard;
        standard.matchCase = (options & RuleOption::MatchCase) != 0;
        standard.firstOnly = (options & RuleOption::FirstOnly) != 0;
        const ReplaceRule rule(L"S", options, 1, L"Ab-c", L"[$&|$1]");
        std::wstring expected = text;
        ASSERT_TRUE(ReplaceMatches(expected, rule.Pattern(), L"[$&|$1]", standard));
        std::wstring actual = text;
        ASSERT_TRUE(rule.Apply(actual)) << "options " << options;
        EXPECT_TRUE(actual == expected) << "options " << options;
        EXPECT_TRUE(actual != text) << "options " << options;
    }
}

}  // namespace
}  // namespace morvane
