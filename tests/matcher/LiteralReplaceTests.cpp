// The plain search of a literal rule over texts longer than the pieces it
// folds at a time: matches that straddle two pieces, and texts far longer
// than the random comparison's, give what the standard library gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "matcher/LiteralReplace.h"
#include "matcher/StdRegexReplace.h"
#include "model/ReplaceRule.h"
#include "model/UpdateRule.h"
#include "support/RandomCases.h"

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
        StdRegexOptions standard;
        standard.flags.matchCase = (options & RuleOption::MatchCase) != 0;
        standard.flags.firstOnly = (options & RuleOption::FirstOnly) != 0;
        const ReplaceRule rule(L"S", options, 1, L"Ab-c", L"[$&|$1]");
        std::wstring expected = text;
        ASSERT_TRUE(ReplaceMatches(expected, rule.Pattern(), L"[$&|$1]", standard));
        std::wstring actual = text;
        ASSERT_TRUE(rule.Apply(actual)) << "options " << options;
        EXPECT_TRUE(actual == expected) << "options " << options;
        EXPECT_TRUE(actual != text) << "options " << options;
    }
}

MatchFlags MatchFlagsOf(std::int32_t options) {
    MatchFlags literal;
    literal.matchCase = (options & RuleOption::MatchCase) != 0;
    literal.wholeWord = (options & RuleOption::WholeWord) != 0;
    literal.firstOnly = (options & RuleOption::FirstOnly) != 0;
    return literal;
}

// What a replacer makes of `text` given in pieces of the lengths in `cuts`,
// taken in turn.
std::wstring InPieces(const std::wstring& text, const std::wstring& find,
                      const std::wstring& replace, MatchFlags options,
                      const std::vector<std::size_t>& cuts, const CaseTable& table) {
    std::wstring out;
    StringSink sink(out);
    LiteralReplacer replacer(find, replace, options, table, sink);
    for (std::size_t at = 0, i = 0; at < text.size(); ++i) {
        const std::size_t length = std::min(cuts[i % cuts.size()], text.size() - at);
        EXPECT_TRUE(replacer.Append(text.data() + at, length));
        at += length;
    }
    EXPECT_TRUE(replacer.Finish());
    return out;
}

// However the text is cut, even between the units of a match or right after
// one whose word boundary the next unit decides, the replace gives what it
// gives the whole text.
TEST(LiteralReplace, TextInPiecesGivesWhatTheWholeTextGives) {
    test::RandomCases cases(20261224);
    const CaseTable table;
    int compared = 0;
    for (int i = 0; i < 200000 && compared < 4000; ++i) {
        const test::RandomCase c = cases.Next();
        if ((c.options & RuleOption::RegularExpression) != 0 || c.find.empty()) continue;
        const MatchFlags options = MatchFlagsOf(c.options);
        std::wstring unused;
        StringSink none(unused);
        if (!LiteralReplacer(c.find, c.replace, options, table, none).TakesPieces()) continue;
        std::wstring whole = c.text;
        ReplaceLiteral(whole, c.find, c.replace, options, table);
        const std::vector<std::vector<std::size_t>> cutsToTry = {
            {1}, {2}, {3, 1, 4, 1, 5}, {c.find.size()}};
        for (const std::vector<std::size_t>& cuts : cutsToTry) {
            EXPECT_TRUE(InPieces(c.text, c.find, c.replace, options, cuts, table) == whole)
                << "case " << i << ", first cut " << cuts.front();
        }
        ++compared;
    }
    EXPECT_EQ(compared, 4000);
}

// Pieces far longer than what is folded or joined at a time.
TEST(LiteralReplace, LongTextInLongPiecesGivesWhatTheWholeTextGives) {
    std::wstring text;
    for (int i = 0; i < 300000; ++i) {
        text += static_cast<wchar_t>(L'a' + i % 26);
        if (i % 9973 == 0) text += i % 2 == 0 ? L" Ab-c " : L"aB-C";
    }
    const CaseTable table;
    for (const std::int32_t options :
         {0, RuleOption::MatchCase, RuleOption::WholeWord, RuleOption::FirstOnly}) {
        std::wstring whole = text;
        ReplaceLiteral(whole, L"Ab-c", L"[$&]", MatchFlagsOf(options), table);
        ASSERT_TRUE(whole != text);
        for (const std::size_t cut : {std::size_t{65537}, std::size_t{1000003}}) {
            EXPECT_TRUE(InPieces(text, L"Ab-c", L"[$&]", MatchFlagsOf(options), {cut}, table) ==
                        whole)
                << "options " << options << ", cut " << cut;
        }
    }
}

}  // namespace
}  // namespace morvane
