// How the replace uses the platform: no thread for what the fast engine or
// the plain search takes; one thread per replace for a repeating pattern
// left to the standard library, its handle closed, a smaller stack when the
// large one cannot be had, and failure when there is no thread or no case
// mapping at all.
#include <gtest/gtest.h>

#include <string>

#include "matcher/LargeStackThread.h"
#include "model/ReplaceRule.h"
#include "standin/Faults.h"
#include "standin/Threads.h"
#include "standin/ThreadsControl.h"

namespace morvane {
namespace {

TEST(StdRegexReplaceStandin, OnlyARepeatingPatternLeftToTheStandardLibraryTakesAThread) {
    // The fast engine keeps its state on the heap: no thread.
    std::wstring text = L"one two";
    EXPECT_TRUE(ReplaceRule(L"S", RuleOption::RegularExpression, 1, L"t\\w+", L"2").Apply(text));
    EXPECT_EQ(text, L"one 2");
    EXPECT_TRUE(standin::CallsOf("CreateThread").empty());
    // A range beyond ASCII that ignores case is left to the standard
    // library, which recurses per character it repeats: a thread of its own.
    text = L"one two";
    EXPECT_TRUE(ReplaceRule(L"S", RuleOption::RegularExpression, 1, L"t[a-z\\u0430-\\u044f]+", L"2")
                    .Apply(text));
    EXPECT_EQ(text, L"one 2");
    EXPECT_EQ(standin::CallsOf("CreateThread").size(), 1u);
    EXPECT_EQ(standin::CallsOf("WaitForSingleObject").size(), 1u);
    EXPECT_EQ(standin::CallsOf("CloseHandle").size(), 1u);
    EXPECT_EQ(standin::OpenThreadHandles(), 0);
}

TEST(StdRegexReplaceStandin, AShortPatternWithoutRepeatsRunsOnTheCallersThread) {
    for (const std::int32_t options : {0, RuleOption::RegularExpression | RuleOption::WholeWord}) {
        standin::ClearCallLog();
        std::wstring text = L"one two";
        EXPECT_TRUE(ReplaceRule(L"S", options, 1, L"two", L"2").Apply(text)) << options;
        EXPECT_EQ(text, L"one 2") << options;
        EXPECT_TRUE(standin::CallsOf("CreateThread").empty()) << options;
    }
    // An escaped star is plain text, not a repeat.
    std::wstring text = L"a*b";
    EXPECT_TRUE(ReplaceRule(L"S", 0, 1, L"a*", L"x").Apply(text));
    EXPECT_EQ(text, L"xb");
    EXPECT_TRUE(standin::CallsOf("CreateThread").empty());
}

TEST(StdRegexReplaceStandin, LettersAreMappedABlockAtATimeAsNeeded) {
    std::wstring text = L"ABC abc";
    EXPECT_TRUE(ReplaceRule(L"S", 0, 1, L"abc", L"x").Apply(text));
    EXPECT_EQ(text, L"x x");
    // The lowercase of the one block that holds every character here.
    EXPECT_EQ(standin::CallsOf("LCMapStringW"), std::vector<std::string>{"LCMapStringW 256 256"});
}

TEST(StdRegexReplaceStandin, AStackThatCannotBeHadIsAskedForAtHalfTheSize) {
    standin::FailCall("CreateThread", 1, 1);
    // Long enough to ask for the most stack at first.
    std::wstring text = std::wstring(100000, L'a') + L"b";
    EXPECT_TRUE(ReplaceRule(L"S", RuleOption::RegularExpression, 1, L"[a\\u0430-\\u0431]*b", L"X")
                    .Apply(text));
    EXPECT_TRUE(text == L"X");
    const auto calls = standin::CallsOf("CreateThread");
    ASSERT_EQ(calls.size(), 2u);
    const auto size = [](const std::string& call) {
        return std::stoull(call.substr(call.find(' ') + 1));
    };
    EXPECT_EQ(size(calls[1]), size(calls[0]) / 2);
    EXPECT_EQ(standin::OpenThreadHandles(), 0);
}

TEST(StdRegexReplaceStandin, NoThreadAtAllFailsTheRule) {
    standin::FailCall("CreateThread", 1, -1);
    std::wstring text = L"aaa";
    EXPECT_FALSE(ReplaceRule(L"S", RuleOption::RegularExpression, 1, L"[a\\u0430-\\u0431]+", L"X")
                     .Apply(text));
    EXPECT_EQ(text, L"aaa");
    // Halving stops at the least stack a replace needs.
    EXPECT_LT(standin::CallsOf("CreateThread").size(), 20u);
    // The fast engine needs none.
    EXPECT_TRUE(ReplaceRule(L"S", RuleOption::RegularExpression, 1, L"a+", L"X").Apply(text));
    EXPECT_EQ(text, L"X");
}

TEST(StdRegexReplaceStandin, CaseFoldingNeedsThePlatformsMapping) {
    standin::FailCall("LCMapStringW", 1, -1);
    std::wstring text = L"ABC";
    EXPECT_FALSE(ReplaceRule(L"S", 0, 1, L"abc", L"X").Apply(text));
    EXPECT_EQ(text, L"ABC");
    EXPECT_FALSE(ReplaceRule(L"S", RuleOption::RegularExpression, 1, L"[a-c]+", L"X").Apply(text));
    EXPECT_EQ(text, L"ABC");
    // A case-sensitive rule does not ask for it.
    standin::ClearCallLog();
    EXPECT_TRUE(ReplaceRule(L"S", RuleOption::MatchCase, 1, L"ABC", L"X").Apply(text));
    EXPECT_EQ(text, L"X");
    EXPECT_TRUE(standin::CallsOf("LCMapStringW").empty());
}

TEST(LargeStackThread, WorkRunsOnAStackOfTheSizeAskedFor) {
    constexpr std::size_t kSize = 64 * 1024 * 1024;
    std::uintptr_t end = 0;
    std::uintptr_t top = 0;
    EXPECT_TRUE(RunOnLargeStack(kSize, [&](std::uintptr_t stackEnd) {
        const char here = 0;
        top = reinterpret_cast<std::uintptr_t>(&here);
        end = stackEnd;
    }));
    EXPECT_GT(top, end);
    EXPECT_GE(top - end, kSize - 64 * 1024);
    EXPECT_LE(top - end, kSize);
    EXPECT_EQ(standin::CallsOf("CreateThread"), std::vector<std::string>{"CreateThread 67108864"});
    EXPECT_EQ(standin::OpenThreadHandles(), 0);
}

}  // namespace
}  // namespace morvane
