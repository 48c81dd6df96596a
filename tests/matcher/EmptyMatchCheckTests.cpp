// Which rules would put their replacement in between every two characters of
// a file, and are refused for it before they touch one.
#include <gtest/gtest.h>

#include <string>

#include "matcher/EmptyMatchCheck.h"
#include "model/ReplaceRule.h"
#include "support/TestFiles.h"

using morvane::test::Narrow;

namespace morvane {
namespace {

constexpr std::int32_t kRegex = RuleOption::RegularExpression;
constexpr std::int32_t kMatchCase = RuleOption::MatchCase;
constexpr std::int32_t kWholeWord = RuleOption::WholeWord;

TEST(EmptyMatchCheck, RefusesWhatMatchesEmptyTextEverywhere) {
    const struct {
        const wchar_t* pattern;
        std::int32_t options;
        bool everywhere;
    } cases[] = {
        {L"", 0, true},
        {L"q*", 0, true},
        // What the installer leaves of [^;"]* when it takes [^;"] for a
        // property: nothing to repeat, so not an expression at all.
        {L"*", 0, false},
        {L"[^;\"]*", 0, true},
        {L"(abc)?", 0, true},
        {L"\\s*", 0, true},
        {L"a|", 0, true},
        {L"(?:)", 0, true},
        {L"x{0,3}", 0, true},
        // Takes what it can, but could take nothing anywhere: at each line's
        // end the standard replace puts the replacement in once more.
        {L".*", 0, true},
        {L"(?!zzz)", 0, true},
        // A lookahead for a letter of the probe: not before every character.
        {L"(?!a)", 0, false},
        {L"(?=a)", 0, false},
        // Without MatchCase (?!A) fails before "a" too; with it, the probe's
        // "A" alone stops it.
        {L"(?!A)", kMatchCase, false},
        {L"(?!\u0436)", 0, false},
        // Empty only at some places.
        {L"^", 0, false},
        {L"$", 0, false},
        {L"\\b", 0, false},
        {L"\\B", 0, false},
        {L"^\\s*", 0, false},
        {L"x*$", 0, false},
        {L"(?:)\\b", 0, false},
        // WholeWord encloses the pattern in \b, which holds only at some places.
        {L"q*", kWholeWord, false},
        // Expressions that always take a character.
        {L"q+", 0, false},
        {L".", 0, false},
        {L"key=.*", 0, false},
        {L"x*y", 0, false},
        {L"[\\s\\S]", 0, false},
        // Backreferences keep their numbers inside the check.
        {L"(a?)\\1", 0, true},
        {L"(a)\\1", 0, false},
        // Not an expression: PatternProblem's to report, not this check's.
        {L"(q*", 0, false},
        {L"q*)(", 0, false},
    };
    for (const auto& c : cases) {
        MatchFlags options;
        options.matchCase = (c.options & kMatchCase) != 0;
        options.wholeWord = (c.options & kWholeWord) != 0;
        EXPECT_EQ(MatchesEmptyEverywhere(c.pattern, options), c.everywhere)
            << "pattern \"" << Narrow(c.pattern) << "\" options " << c.options;
    }
}

TEST(EmptyMatchCheck, ARuleIsRefusedForAnEmptyFindPatternOrAnExpressionThatMatchesEmptyText) {
    const struct {
        const char* name;
        std::int32_t options;
        const wchar_t* find;
        bool refused;
    } cases[] = {
        {"empty plain text", 0, L"", true},
        {"empty plain text, whole word", kWholeWord, L"", true},
        {"empty expression", kRegex, L"", true},
        {"starred letter", kRegex, L"q*", true},
        {"the same as plain text", 0, L"q*", false},
        {"starred letter, whole word", kRegex | kWholeWord, L"q*", false},
        {"anchor", kRegex, L"^", false},
        {"plain text", 0, L"old", false},
    };
    for (const auto& c : cases) {
        const ReplaceRule rule(L"S", c.options, 1, c.find, L"X");
        EXPECT_EQ(rule.Refused(), c.refused) << "case: " << c.name;
        // Asked again, the first answer stands.
        EXPECT_EQ(rule.Refused(), c.refused) << "case: " << c.name;
    }
}

}  // namespace
}  // namespace morvane
