// Which patterns a rule may hold, as the update pass decides it, and why the
// others are refused. The numbers in a pattern are bounded before the
// compiler sees them, the same on both builds.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "matcher/GuardedIterator.h"
#include "matcher/PatternCheck.h"
#include "matcher/PatternLimits.h"
#include "model/ReplaceRule.h"
#include "support/TestFiles.h"

using morvane::test::Narrow;

namespace morvane {
namespace {

TEST(PatternCheck, NumbersAboveTheLimitAreRefusedBeforeCompiling) {
    const struct {
        const wchar_t* pattern;
        bool refused;
    } cases[] = {
        {L"a{99999999999999999999}", true},
        {L"a{4294967297}", true},  // would wrap around to a{1} in a 32-bit long
        {L"a{2147483648}", true},
        {L"a{1,2147483648}", true},
        {L"a{2147483648,}", true},
        {L"(a)\\5555555555555555", true},
        {L"(a)\\2147483648", true},
        {L"a{00000000000000000000001}", false},  // leading zeros add nothing
        {L"a{2,3}", false},
        {L"(a)\\1", false},
        {L"\\099999999999", false},   // NUL followed by plain digits
        {L"\\\\99999999999", false},  // an escaped backslash, then digits
        {L"[{99999999999}]", false},  // braces in a bracket are plain
        {L"x{99999999999", true},     // not a valid count either way
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HasNumberAboveLimit(c.pattern), c.refused) << "pattern " << Narrow(c.pattern);
        const std::wstring problem = PatternProblem(c.pattern, false);
        if (c.refused) {
            EXPECT_EQ(problem, L"a repeat count or back-reference is above 2147483647")
                << "pattern " << Narrow(c.pattern);
            std::wstring text = L"aaaa";
            EXPECT_FALSE(
                ReplaceRule(L"S", RuleOption::RegularExpression, 1, c.pattern, L"X").Apply(text))
                << "pattern " << Narrow(c.pattern);
            EXPECT_EQ(text, L"aaaa");
        }
    }
}

TEST(PatternCheck, GivesTheLibrarysReasonOrNothing) {
    const struct {
        const wchar_t* pattern;
        bool matchCase;
        bool valid;
    } cases[] = {
        {L"(\\w+)=(\\w+)", false, true}, {L"[\u0430-\u044f]+", false, true},
        {L"[a-z]+", true, true},         {L"", false, true},
        {L"(abc", false, false},         {L"[a-", false, false},
        {L"[z-a]", true, false},         {L"a{2,1}", false, false},
        {L"*a", false, false},           {L"a\\", false, false},
    };
    for (const auto& c : cases) {
        const std::wstring problem = PatternProblem(c.pattern, c.matchCase);
        EXPECT_EQ(problem.empty(), c.valid)
            << "pattern " << Narrow(c.pattern) << ": " << Narrow(problem);
    }
    // Long patterns compile on a stack of their own and are judged alike.
    const std::wstring nested = std::wstring(30000, L'(') + L"a" + std::wstring(30000, L')');
    EXPECT_EQ(PatternProblem(nested, false), L"");
    EXPECT_NE(PatternProblem(nested + L")", false), L"");
    // Too long: refused before compiling, or by the compiler's own limit.
    EXPECT_NE(PatternProblem(std::wstring(300000, L'x'), false), L"");
}

TEST(PatternCheck, CountsTheGroupsOfAPatternThatCompiles) {
    const PatternCheckResult good = CheckRulePattern(L"Port=\"(\\d+)\"(?:x|(y))", false);
    EXPECT_TRUE(good.problem.empty());
    EXPECT_EQ(good.groups, 2u);
    // On the stack of its own thread too.
    const std::wstring nested = std::wstring(30000, L'(') + L"a" + std::wstring(30000, L')');
    EXPECT_EQ(CheckRulePattern(nested, true).groups, 30000u);
    for (const wchar_t* bad : {L"(unclosed", L"a{2,1}", L"[z-a]", L"*x", L"\\"}) {
        const PatternCheckResult verdict = CheckRulePattern(bad, true);
        EXPECT_FALSE(verdict.problem.empty()) << Narrow(bad);
        EXPECT_EQ(verdict.problem, PatternProblem(bad, true)) << Narrow(bad);
        EXPECT_EQ(verdict.groups, 0u) << Narrow(bad);
    }
}

TEST(MatchGuard, AnUnwatchedStackIsNeverTooDeep) {
    // With stackEnd 0 only steps count, whatever the margin and wherever the
    // stack lies: a thread whose stack lies low in memory must not fail.
    const std::uintptr_t most = std::numeric_limits<std::uintptr_t>::max();
    MatchGuard unwatched(0, most, most - 1, 2);
    EXPECT_NO_THROW(unwatched.Check());
    EXPECT_NO_THROW(unwatched.Check());
    EXPECT_THROW(unwatched.Check(), MatchAborted);
    // A watched stack with the same margin is too deep at once.
    const char here = 0;
    const auto top = reinterpret_cast<std::uintptr_t>(&here);
    MatchGuard watched(top - 4096, top, 1024 * 1024, 2);
    EXPECT_THROW(watched.Check(), MatchAborted);
}

}  // namespace
}  // namespace morvane
