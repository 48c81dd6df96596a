// A rule's expression is compiled once for every text it is applied to, and
// a rule of plain text keeps the case table its letters fold through the same
// way. What the platform refuses once stays with the text it met: a case
// mapping that fails (or runs out of memory) while the expression compiles,
// or while it matches, fails that text alone, and the next text is replaced
// in full.
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>

#include "model/ReplaceRule.h"
#include "standin/Faults.h"

namespace morvane {
namespace {

// One pattern the fast engine takes, one it leaves to the standard library
// (a back-reference) and one of plain text, all ignoring case, so that each
// compiles (or folds its text) through the case mapping. The first text holds
// a letter of a second block of the mapping, which its match is the first to
// need.
const struct {
    const char* name;
    std::int32_t options;
    const wchar_t* find;
    const wchar_t* replace;
    const wchar_t* first;
    const wchar_t* firstReplaced;
    const wchar_t* later;
    const wchar_t* laterReplaced;
} kEngines[] = {
    {"fast engine", RuleOption::RegularExpression, L"name=(\\w+)", L"k=$1", L"\u0416 Name=x",
     L"\u0416 k=x", L"NAME=y", L"k=y"},
    {"standard library", RuleOption::RegularExpression, L"(n)ame=\\1(\\w+)", L"k=$2",
     L"\u0416 Name=nx", L"\u0416 k=x", L"nAME=Ny", L"k=y"},
    {"plain text", 0, L"name=", L"k=", L"\u0416 Name=x", L"\u0416 k=x", L"NAME=y", L"k=y"},
};

std::wstring Replaced(const ReplaceRule& rule, std::wstring text, bool& applied) {
    applied = rule.Apply(text);
    return text;
}

TEST(CompiledPatternStandin, ACaseMappingThatFailsOnceFailsOnlyTheTextItMet) {
    for (const auto& c : kEngines) {
        // The first mapping is the compile's (or the literal's), the second
        // the match's.
        for (const int failedCall : {1, 2}) {
            standin::ClearFaults();
            const ReplaceRule rule(L"S", c.options, 1, c.find, c.replace);
            standin::FailCall("LCMapStringW", failedCall, 1);
            bool applied = true;
            EXPECT_EQ(Replaced(rule, c.first, applied), c.first)
                << "case: " << c.name << ", call " << failedCall;
            EXPECT_FALSE(applied) << "case: " << c.name << ", call " << failedCall;
            for (int again = 0; again < 2; ++again) {
                EXPECT_EQ(Replaced(rule, again == 0 ? c.first : c.later, applied),
                          again == 0 ? c.firstReplaced : c.laterReplaced)
                    << "case: " << c.name << ", call " << failedCall;
                EXPECT_TRUE(applied) << "case: " << c.name << ", call " << failedCall;
            }
        }
    }
    standin::ClearFaults();
}

TEST(CompiledPatternStandin, LaterTextsReuseWhatTheFirstCompiledAndMapped) {
    for (const auto& c : kEngines) {
        const ReplaceRule rule(L"S", c.options, 1, c.find, c.replace);
        bool applied = false;
        EXPECT_EQ(Replaced(rule, c.first, applied), c.firstReplaced) << "case: " << c.name;
        EXPECT_TRUE(applied) << "case: " << c.name;
        standin::ClearCallLog();
        // Letters of a block already mapped: nothing is asked of the platform.
        EXPECT_EQ(Replaced(rule, c.later, applied), c.laterReplaced) << "case: " << c.name;
        EXPECT_TRUE(applied) << "case: " << c.name;
        EXPECT_TRUE(standin::CallsOf("LCMapStringW").empty()) << "case: " << c.name;
    }
}

// Memory that runs out while the expression compiles or matches is no fault
// of the pattern: it is raised, never answered as a pattern that fails, and
// the next text is replaced in full.
TEST(CompiledPatternStandin, RunningOutOfMemoryIsRaisedNotAFailedPattern) {
    for (const auto& c : kEngines) {
        for (const int raisingCall : {1, 2}) {
            const ReplaceRule rule(L"S", c.options, 1, c.find, c.replace);
            standin::ThrowOnCall("LCMapStringW", raisingCall);
            std::wstring text = c.first;
            EXPECT_THROW(rule.Apply(text), std::bad_alloc)
                << "case: " << c.name << ", call " << raisingCall;
            EXPECT_EQ(text, c.first) << "case: " << c.name << ", call " << raisingCall;
            standin::ClearFaults();
            bool applied = false;
            EXPECT_EQ(Replaced(rule, c.later, applied), c.laterReplaced)
                << "case: " << c.name << ", call " << raisingCall;
            EXPECT_TRUE(applied) << "case: " << c.name << ", call " << raisingCall;
        }
    }
}

TEST(CompiledPatternStandin, AnInvalidPatternFailsEveryText) {
    const ReplaceRule rule(L"S", RuleOption::RegularExpression, 1, L"name=(", L"x");
    for (const wchar_t* text : {L"name=(", L"other"}) {
        bool applied = true;
        EXPECT_EQ(Replaced(rule, text, applied), text);
        EXPECT_FALSE(applied);
    }
}

}  // namespace
}  // namespace morvane
