// What a find-and-replace rule does to a text. The same table runs natively
// and under Wine: two builds of the standard library's regular expressions
// over two C runtimes. Where they differ: which characters beyond ASCII are
// word characters ("\w", "\b", "[[:alpha:]]"), which the C runtime decides
// (NonAsciiWordBoundaries below). Letter case does not differ: both fold
// through the platform's mapping. Empty matches advance alike in both.

// GCC 12 warns wrongly inside the standard regular expressions this file
// builds for comparison (see matcher/StdRegexReplace.cpp); off before every include.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "model/ReplaceRule.h"
#include "support/TestFiles.h"

using morvane::test::Narrow;

namespace morvane {
namespace {

constexpr std::int32_t kRegex = RuleOption::RegularExpression;
constexpr std::int32_t kMatchCase = RuleOption::MatchCase;
constexpr std::int32_t kWholeWord = RuleOption::WholeWord;
constexpr std::int32_t kFirstOnly = RuleOption::FirstOnly;

struct Case {
    const char* name;
    std::int32_t options;
    const wchar_t* find;
    const wchar_t* replace;
    const wchar_t* input;
    const wchar_t* output;  // the text afterwards
    bool applied = true;    // what Apply answers
};

const Case kCases[] = {
    // Plain text: every metacharacter is matched as itself.
    {"literal dot", 0, L"a.b", L"X", L"a.b axb", L"X axb"},
    {"regex dot", kRegex, L"a.b", L"X", L"a.b axb", L"X X"},
    {"literal arithmetic", 0, L"1+1=2", L"two", L"1+1=2, 11=2", L"two, 11=2"},
    {"all fourteen metacharacters", 0, L"^$\\.*+?()[]{}|", L"M", L"<^$\\.*+?()[]{}|>", L"<M>"},
    {"literal parenthesis", 0, L"f(", L"g(", L"f(x) f(y)", L"g(x) g(y)"},
    {"literal slash and colon", 0, L"C:\\old\\", L"D:\\new\\", L"path=C:\\old\\f",
     L"path=D:\\new\\f"},
    // Case: without MatchCase every script folds, with it nothing does.
    {"ASCII either case", 0, L"abc", L"X", L"abc ABC aBc", L"X X X"},
    {"ASCII match case", kMatchCase, L"abc", L"X", L"abc ABC aBc", L"X ABC aBc"},
    {"accented Latin", 0, L"caf\u00e9", L"X", L"CAF\u00c9 Caf\u00e9", L"X X"},
    {"accented Latin match case", kMatchCase, L"caf\u00e9", L"X", L"CAF\u00c9 caf\u00e9",
     L"CAF\u00c9 X"},
    {"Latin Extended-A", 0, L"\u0142\u00f3d\u017a", L"X", L"\u0141\u00d3D\u0179", L"X"},
    {"Greek", 0, L"\u03c3\u03bf\u03c6\u03af\u03b1", L"X", L"\u03a3\u039f\u03a6\u038a\u0391", L"X"},
    {"Cyrillic", 0, L"\u043f\u0440\u0438\u0432\u0435\u0442", L"X",
     L"\u041f\u0420\u0418\u0412\u0415\u0422 \u041f\u0440\u0438\u0432\u0435\u0442", L"X X"},
    {"Cyrillic match case", kMatchCase, L"\u043f\u0440\u0438", L"X", L"\u041f\u0420\u0418",
     L"\u041f\u0420\u0418"},
    {"Cyrillic range folds too", kRegex, L"[\u0430-\u044f]+", L"X",
     L"\u041c\u0418\u0420 \u043c\u0438\u0440 1", L"X X 1"},
    {"uppercase range matches lowercase", kRegex, L"[\u0410-\u042f]+", L"X", L"\u043c\u0438\u0440",
     L"X"},
    {"ASCII range", kRegex, L"[a-c]+", L"X", L"ABCD", L"XD"},
    {"a sign that is not a letter has no case", 0, L"\u00b5", L"X", L"\u039c\u00b5", L"\u039cX"},
    // Whole words.
    {"whole word", kWholeWord, L"cat", L"dog", L"cat concatenate Cat cats",
     L"dog concatenate dog cats"},
    {"whole word regex", kWholeWord | kRegex, L"c.t", L"X", L"cut cutter cat", L"X cutter X"},
    {"not whole word", 0, L"cat", L"dog", L"concatenate", L"condogenate"},
    // First only.
    {"every match", 0, L"a", L"X", L"a a a", L"X X X"},
    {"first only", kFirstOnly, L"a", L"X", L"a a a", L"X a a"},
    {"first only, no match", kFirstOnly, L"z", L"X", L"a a a", L"a a a"},
    // The replacement is an ECMAScript format string, for plain text too.
    {"group reference with no group", 0, L"b", L"$1", L"abc", L"ac"},
    {"two dollars make one", 0, L"b", L"$$", L"abc", L"a$c"},
    {"a lone dollar stays", 0, L"b", L"$", L"abc", L"a$c"},
    {"whole match", 0, L"b", L"[$&]", L"abc", L"a[b]c"},
    {"before and after the match", 0, L"b", L"<$`|$'>", L"abc", L"a<a|c>c"},
    {"groups swapped", kRegex, L"(\\w+)=(\\w+)", L"$2=$1", L"key=value", L"value=key"},
    {"two-digit group number", kRegex, L"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", L"$11$1",
     L"abcdefghijk", L"ka"},
    {"backslashes in the replacement are plain", 0, L"dir", L"C:\\new\\", L"dir", L"C:\\new\\"},
    // Anchors and dots keep the standard grammar: ^ and $ stand for the ends of
    // the whole text, and a dot stops at line breaks.
    {"caret only at the start of the text", kRegex, L"^b", L"X", L"b\nb", L"X\nb"},
    {"dollar only at the end of the text", kRegex, L"b$", L"X", L"b\nb", L"b\nX"},
    {"dot stops at line breaks", kRegex, L"k=.*", L"k=1", L"k=old\r\nk=two\n", L"k=1\r\nk=1\n"},
    {"lazy repeat", kRegex, L"<.+?>", L"T", L"<a><b>", L"TT"},
    {"backreference", kRegex, L"(\\w)\\1", L"X", L"aa ab bb", L"X ab X"},
    {"backreference folds case", kRegex, L"(.)\\1", L"X", L"aA \u0416\u0436", L"X X"},
    {"backreference match case", kRegex | kMatchCase, L"(\\w)\\1", L"X", L"aA", L"aA"},
    {"lookahead", kRegex, L"a(?=b)", L"X", L"ab ac", L"Xb ac"},
    // Empty matches: the replacement goes in at every position.
    {"empty pattern", 0, L"", L"-", L"ab", L"-a-b-"},
    {"empty text", 0, L"a", L"X", L"", L""},
    {"empty text, empty pattern", 0, L"", L"X", L"", L"X"},
    {"starred letter", kRegex, L"x*", L"-", L"axb", L"-a--b-"},
    // Patterns that are not valid expressions fail and leave the text alone.
    {"open group", kRegex, L"(abc", L"X", L"abc", L"abc", false},
    {"open bracket", kRegex, L"[a-", L"X", L"abc", L"abc", false},
    {"reversed range", kRegex, L"[z-a]", L"X", L"abc", L"abc", false},
    {"reversed repeat bounds", kRegex, L"a{2,1}", L"X", L"aaa", L"aaa", false},
    {"nothing to repeat", kRegex, L"*a", L"X", L"aaa", L"aaa", false},
    {"the same text as plain text", 0, L"(abc", L"X", L"(abc", L"X"},
};

TEST(ReplaceRuleApply, Table) {
    for (const Case& c : kCases) {
        const ReplaceRule rule(L"S", c.options, 1, c.find, c.replace);
        std::wstring text = c.input;
        EXPECT_EQ(rule.Apply(text), c.applied) << "case: " << c.name;
        EXPECT_EQ(text, c.output) << "case: " << c.name << " got \"" << Narrow(text) << "\"";
    }
}

TEST(ReplaceRuleApply, NonAsciiWordBoundaries) {
    // Whether a letter outside ASCII is a word character for "\b" is the C
    // runtime's call: glibc's "C" locale says no, the Windows runtime says
    // yes. So WholeWord around non-ASCII words differs between the builds.
    const ReplaceRule rule(L"S", kWholeWord, 1, L"\u043a\u043e\u0442", L"X");
    std::wstring text = L"\u043a\u043e\u0442 \u043a\u043e\u0442\u0438\u043a";
    ASSERT_TRUE(rule.Apply(text));
#ifdef _WIN32
    EXPECT_EQ(text, L"X \u043a\u043e\u0442\u0438\u043a") << Narrow(text);
#else
    EXPECT_EQ(text, L"\u043a\u043e\u0442 \u043a\u043e\u0442\u0438\u043a") << Narrow(text);
#endif
}

TEST(ReplaceRuleApply, PatternIsBuiltFromTheOptions) {
    const struct {
        const char* name;
        std::int32_t options;
        const wchar_t* find;
        const wchar_t* pattern;
    } cases[] = {
        {"plain", 0, L"a.b", L"a\\.b"},
        {"regex", kRegex, L"a.b", L"a.b"},
        {"whole word", kWholeWord, L"a+", L"\\ba\\+\\b"},
        {"whole word regex", kWholeWord | kRegex, L"a+", L"\\ba+\\b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplaceRule(L"S", c.options, 1, c.find, L"").Pattern(), c.pattern)
            << "case: " << c.name;
    }
}

TEST(ReplaceRuleMode, APathBitWinsOverEveryOtherBit) {
    constexpr std::int32_t kXml = RuleOption::XmlPath;
    constexpr std::int32_t kJson = RuleOption::JsonPath;
    const struct {
        const char* name;
        std::int32_t options;
        FindMode mode;
    } cases[] = {
        {"no bits", 0, FindMode::PlainText},
        {"case and word bits", kMatchCase | kWholeWord | kFirstOnly, FindMode::PlainText},
        {"regex", kRegex, FindMode::Expression},
        {"xml path", kXml, FindMode::Path},
        {"json path with regex", kJson | kRegex, FindMode::Path},
        // Both path bits: the path edit refuses the row, it is never a text rule.
        {"both path bits", kXml | kJson, FindMode::Path},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplaceRule(L"S", c.options, 1, L"a", L"b").Mode(), c.mode) << "case: " << c.name;
    }
}

TEST(EscapeRegex, PutsABackslashBeforeEveryMetacharacter) {
    EXPECT_EQ(EscapeRegex(L"1+1=2"), L"1\\+1=2");
    EXPECT_EQ(EscapeRegex(L"^$\\.*+?()[]{}|"), L"\\^\\$\\\\\\.\\*\\+\\?\\(\\)\\[\\]\\{\\}\\|");
    EXPECT_EQ(EscapeRegex(L"plain text, -/=<>!\u00e9"), L"plain text, -/=<>!\u00e9");
    EXPECT_EQ(EscapeRegex(L""), L"");
}

}  // namespace
}  // namespace morvane

namespace morvane {
namespace {

TEST(ReplaceRuleApply, AsciiFoldsAsThePlainStandardExpressionDoes) {
    // Every printable ASCII character, twice, in both orders.
    std::wstring ascii;
    for (wchar_t c = 0x20; c < 0x7F; ++c) ascii += c;
    const std::wstring text = ascii + L"\r\n" + std::wstring(ascii.rbegin(), ascii.rend());
    const wchar_t* const patterns[] = {
        L"[a-z]+", L"[A-Z]",  L"[A-z]",   L"[^a-m]+", L"[[:upper:]]+", L"[[:lower:]]",   L"\\w+",
        L"\\bk",   L"(.)\\1", L"abc|XYZ", L"[@-`]",   L"q.{3}",        L"[^[:alpha:]]+",
    };
    for (const wchar_t* pattern : patterns) {
        const std::wregex plain(pattern, std::regex::ECMAScript | std::regex::icase);
        const std::wstring expected = std::regex_replace(text, plain, L"<$&>");
        std::wstring actual = text;
        ASSERT_TRUE(
            ReplaceRule(L"S", RuleOption::RegularExpression, 1, pattern, L"<$&>").Apply(actual))
            << "pattern " << Narrow(pattern);
        EXPECT_EQ(actual, expected) << "pattern " << Narrow(pattern);
    }
}

}  // namespace
}  // namespace morvane

namespace morvane {
namespace {

// Apply counts the matches it replaced, whichever way the replace took: the
// plain search, the fast engine or the standard library. A match whose
// replacement gives the matched text back counts too: the rule matched.
TEST(ReplaceRuleApply, CountsTheMatchesItReplaced) {
    struct CountCase {
        const char* name;
        std::int32_t options;
        const wchar_t* find;
        const wchar_t* replace;
        const wchar_t* input;
        std::size_t matches;
    };
    const CountCase cases[] = {
        {"plain text, every case", 0, L"ab", L"x", L"ab AB aB b", 3},
        {"plain text, first only", kFirstOnly, L"ab", L"x", L"ab ab", 1},
        {"plain text, whole words only", kWholeWord, L"cat", L"dog", L"cat concat cat.", 2},
        {"plain text, no match", 0, L"zz", L"x", L"ab ab", 0},
        {"replacement is the match", 0, L"ab", L"$&", L"ab ab", 2},
        {"fast engine", kRegex, L"[0-9]+", L"#", L"a1 b22 c333", 3},
        {"fast engine, first only", kRegex | kFirstOnly, L"[0-9]+", L"#", L"a1 b22 c333", 1},
        {"standard library: a back-reference", kRegex, L"(.)\\1", L"<$1>", L"aabbc dd", 3},
        {"standard library: empty matches count", kRegex, L"x*", L"-", L"ab", 3},
        {"standard library: no match", kRegex, L"(q)\\1", L"", L"ab", 0},
    };
    for (const CountCase& c : cases) {
        std::wstring text = c.input;
        std::size_t matches = 99;
        ASSERT_TRUE(ReplaceRule(L"S", c.options, 1, c.find, c.replace).Apply(text, matches))
            << "case: " << c.name;
        EXPECT_EQ(matches, c.matches) << "case: " << c.name;
    }
}

}  // namespace
}  // namespace morvane
