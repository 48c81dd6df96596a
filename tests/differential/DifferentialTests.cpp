// The matcher's fast ways (the plain search, the fast expression engine)
// against the guarded standard library they stand in for: on a fixed set of
// seeded random rules and texts, every rule must give the same text, or fail
// on both. Every case that ever differed is kept in the table below. The
// random cases are shared out among the test's processes: each makes every
// case, so that the seed gives the same ones, and runs its share.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "matcher/LargeStackThread.h"
#include "matcher/EngineCounts.h"
#include "matcher/StdRegexReplace.h"
#include "model/ReplaceRule.h"
#include "support/RandomCases.h"
#include "support/TestFiles.h"
#include "support/TestShard.h"

using morvane::test::InThisShard;
using morvane::test::Narrow;
using morvane::test::RandomCase;
using morvane::test::RandomCases;

namespace morvane {
namespace {

constexpr std::uint64_t kSeed = 20261224;
constexpr int kCases = 100000;
// The standard library's replaces of the comparison run on one thread with
// this much stack, instead of one thread each.
constexpr std::size_t kStack = 64 * 1024 * 1024;

struct Outcome {
    bool applied = false;
    std::wstring text;
};

// What the rule gave before the fast ways: the standard library's replace of
// the rule's pattern.
Outcome Standard(const RandomCase& c, std::uintptr_t stackEnd) {
    const ReplaceRule rule(L"S", c.options, 1, c.find, c.replace);
    StdRegexOptions options;
    options.flags.matchCase = (c.options & RuleOption::MatchCase) != 0;
    options.flags.firstOnly = (c.options & RuleOption::FirstOnly) != 0;
    options.onCallersStack = true;
    options.callersStackEnd = stackEnd;
    Outcome outcome{false, c.text};
    outcome.applied = ReplaceMatches(outcome.text, rule.Pattern(), c.replace, options);
    return outcome;
}

// The rule's outcome; which engines it replaced with go in `engines`.
Outcome Applied(const RandomCase& c, EngineCounts* engines = nullptr) {
    Outcome outcome{false, c.text};
    const ReplaceRule rule(L"S", c.options, 1, c.find, c.replace);
    outcome.applied = rule.Apply(outcome.text);
    if (engines != nullptr) *engines += rule.Engines();
    return outcome;
}

std::string Describe(const RandomCase& c, const Outcome& standard, const Outcome& applied) {
    std::string text = "options " + std::to_string(c.options) + " find \"" + Narrow(c.find) +
                       "\" replace \"" + Narrow(c.replace) + "\" text \"" + Narrow(c.text) +
                       "\": standard ";
    text += standard.applied ? "\"" + Narrow(standard.text) + "\"" : "failed";
    text += ", applied ";
    text += applied.applied ? "\"" + Narrow(applied.text) + "\"" : "failed";
    return text;
}

bool Same(const Outcome& a, const Outcome& b) {
    return a.applied == b.applied && (!a.applied || a.text == b.text);
}

std::uint64_t SeedToRun() {
    // Another seed may be tried by hand; the suite runs the fixed one.
    const char* seed = std::getenv("MORVANE_DIFFERENTIAL_SEED");
    return seed != nullptr ? std::strtoull(seed, nullptr, 10) : kSeed;
}

TEST(Differential, RandomRulesGiveWhatTheStandardLibraryGives) {
    const std::uint64_t seed = SeedToRun();
    int differences = 0;
    int failedOnBoth = 0;
    int ran = 0;
    EngineCounts paths;
    ASSERT_TRUE(RunOnLargeStack(kStack, [&](std::uintptr_t stackEnd) {
        RandomCases cases(seed);
        for (int i = 0; i < kCases; ++i) {
            const RandomCase c = cases.Next();
            if (!InThisShard(i + 1)) continue;
            ++ran;
            const Outcome standard = Standard(c, stackEnd);
            const Outcome applied = Applied(c, &paths);
            if (!standard.applied && !applied.applied) ++failedOnBoth;
            if (!Same(standard, applied)) {
                if (++differences <= 20) {
                    ADD_FAILURE() << "case " << i << ": " << Describe(c, standard, applied);
                }
            }
        }
    }));
    std::printf(
        "differential: seed %llu, %d of %d cases in this share: %lu plain search, %lu fast "
        "engine (%lu of them on the lines holding a literal), %lu standard library; %d failed "
        "on both ways; %d differences\n",
        static_cast<unsigned long long>(seed), ran, kCases, paths.literal, paths.boost,
        paths.lineWindow, paths.stdRegex, failedOnBoth, differences);
    EXPECT_GT(ran, 0);
    EXPECT_EQ(differences, 0);
}

constexpr std::int32_t kRegex = RuleOption::RegularExpression;
constexpr std::int32_t kMatchCase = RuleOption::MatchCase;

// Cases that differed once, each with what was wrong.
const RandomCase kOnceDiffered[] = {
    // The fast engine's traits did not know the negated class names "D",
    // "S" and "W" by which it asks for "\D", "\S" and "\W".
    {kRegex | kMatchCase | RuleOption::FirstOnly, L"\\D", L"$12$12", L"aaZA]"},
    {kRegex, L"[\\W]", L"", L"\u00e9Z)"},
    {kRegex | kMatchCase, L"\\b([^A-Z\\S])", L" x-", L"a-c\u2028\u00c9 b"},
    {kRegex | kMatchCase | RuleOption::WholeWord, L"(\\W)()", L"$xX\n", L"xzCB\u0436zY B9"},
    // The standard library makes only part of a lazy counted repeat lazy.
    {kRegex, L"[^b]{1,3}?\\B", L"b-$`", L"0\u0436\u000bB\u00c9b\u00c9b\u0416bAZ"},
    {kRegex | kMatchCase, L"[^]{1,3}?0{1}?", L")$1",
     L"\u0085ac\u000cxb\u000c\u2028XA\u2028xZY\u000dZ0\u000a"},
    {kRegex | RuleOption::WholeWord, L".{1,3}?..", L">",
     L"xy\u000b\u0085)aX[\u00e9(B\u00e9\u00c9\u000c$)A"},
    {kRegex | kMatchCase, L"(.{1,3}?)\\b[^b]", L"$'$12", L"b$B\u0178\u00e9bCyA.aAy"},
};

TEST(Differential, CasesThatOnceDiffered) {
    ASSERT_TRUE(RunOnLargeStack(kStack, [&](std::uintptr_t stackEnd) {
        for (const RandomCase& c : kOnceDiffered) {
            const Outcome standard = Standard(c, stackEnd);
            const Outcome applied = Applied(c);
            EXPECT_TRUE(Same(standard, applied)) << Describe(c, standard, applied);
        }
    }));
}

}  // namespace
}  // namespace morvane
