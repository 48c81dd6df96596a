// The fast engine's search of only the lines that hold a pattern's literal
// gives what its search of the whole text gives: on the random rules of the
// differential test, over texts of many lines with matches at their edges.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/RandomCases.h"
#include "model/ReplaceRule.h"
#include "model/UpdateRule.h"
#include "text/CaseTable.h"
#include "matcher/BoostPattern.h"
#include "matcher/BoostReplace.h"
#include "support/TestFiles.h"

namespace morvane {
namespace {

TEST(LineWindow, LinesHoldingTheLiteralGiveWhatTheWholeTextGives) {
    test::RandomCases cases(20261226);
    const CaseTable table;
    int compared = 0;
    int changed = 0;
    for (int i = 0; i < 300000 && compared < 20000; ++i) {
        const test::RandomCase c = cases.Next();
        if ((c.options & RuleOption::RegularExpression) == 0) continue;
        const bool ignoreCase = (c.options & RuleOption::MatchCase) == 0;
        const bool firstOnly = (c.options & RuleOption::FirstOnly) != 0;
        const std::wstring pattern = ReplaceRule(L"S", c.options, 1, c.find, c.replace).Pattern();
        const std::optional<std::wstring> engine = BoostEnginePattern(pattern, ignoreCase);
        const std::optional<std::wstring> literal = LineWindowLiteral(pattern, ignoreCase);
        if (!engine || !literal) continue;
        // The case's text and the literal itself on lines of their own and
        // side by side, with each kind of line break.
        const std::wstring text = c.text + L"\n" + *literal + L"\r\n" + c.text + *literal + L"\r" +
                                  c.text + L"\n\n" + *literal + c.text + *literal;
        std::wstring whole = text;
        std::wstring lines = text;
        const BoostResult byWhole =
            BoostReplace(whole, *engine, c.replace, ignoreCase, firstOnly, table);
        const BoostResult byLines =
            BoostReplace(lines, *engine, c.replace, ignoreCase, firstOnly, table, *literal);
        ASSERT_EQ(byWhole, byLines) << "case " << i;
        if (byWhole != BoostResult::Replaced) continue;
        ++compared;
        if (whole != text) ++changed;
        ASSERT_TRUE(whole == lines)
            << "case " << i << ": pattern of " << c.find.size() << " units, options " << c.options;
    }
    EXPECT_GT(compared, 1000);
    EXPECT_GT(changed, compared / 4);
}

// Which patterns may be searched line by line, and for which literal.
TEST(LineWindow, QualifyingPatternsAndTheirLiterals) {
    struct Case {
        const wchar_t* pattern;
        const wchar_t* literal;  // null: the whole text is searched
    };
    const Case cases[] = {
        {L"key_(\\w+)", L"key_"},
        {L"\\bPort=\"(\\d+)\"", L"Port=\""},
        {L"ab.cde", L"cde"},            // "." stops at line breaks
        {L"a\\.b[xy]", L"a.b"},         // an escaped character is plain
        {L"abc+", L"ab"},               // a repeated character is not required
        {L"x\\sy", nullptr},            // "\s" matches a line break
        {L"x[^y]z", nullptr},           // so does a negated bracket
        {L"ab[\\x00-\\x7F]", nullptr},  // and a range over them
        {L"ab\\ncd", nullptr},
        {L"ab|cd", nullptr},      // no run is held by every match
        {L"(ab)+c", L"c"},        // a group's characters are not counted
        {L"[a-z]+", nullptr},     // no plain character
        {L"ab(?=\\s)", nullptr},  // a lookahead that looks past the line
    };
    for (const Case& c : cases) {
        const std::optional<std::wstring> literal = LineWindowLiteral(c.pattern, true);
        if (c.literal == nullptr) {
            EXPECT_FALSE(literal.has_value()) << "case: " << test::Narrow(c.pattern);
        } else {
            ASSERT_TRUE(literal.has_value()) << "case: " << test::Narrow(c.pattern);
            EXPECT_TRUE(*literal == c.literal) << "case: " << test::Narrow(c.pattern);
        }
    }
}

}  // namespace
}  // namespace morvane
