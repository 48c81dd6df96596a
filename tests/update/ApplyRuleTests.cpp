// Whole-file rules, and ApplyRules, which applies a set's rules in Order for
// the update pass.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "errors/Exception.h"
#include "model/ContentRule.h"
#include "model/FileSet.h"
#include "model/ReplaceRule.h"
#include "support/TestFiles.h"
#include "update/ApplyRule.h"

using morvane::test::Narrow;
using morvane::test::NewTestDirectory;
using morvane::test::WriteBytes;

namespace morvane {
namespace {

constexpr std::int32_t kCreate = RuleOption::CreateIfMissing;
constexpr std::int32_t kAppend = RuleOption::AppendText;
constexpr std::int32_t kReplaceContent = RuleOption::ReplaceContent;

TEST(ContentRuleApply, ExistingAndMissingFiles) {
    const std::wstring dir = NewTestDirectory();
    const std::wstring existing = dir + L"there.txt";
    WriteBytes(existing, "old");
    const struct {
        const char* name;
        std::int32_t options;
        bool exists;
        const wchar_t* output;
        bool encodingSet;
    } cases[] = {
        {"create a missing file", kCreate, false, L"new\r\n", true},
        {"create leaves an existing file alone", kCreate, true, L"old", false},
        {"append to an existing file, no line break added", kAppend, true, L"oldnew\r\n", false},
        {"append does not create", kAppend, false, L"", false},
        {"replace an existing file's text", kReplaceContent | kCreate, true, L"new\r\n", false},
        {"append wins over replace", kAppend | kReplaceContent, true, L"oldnew\r\n", false},
        {"create, then append on a later run", kCreate | kAppend, true, L"oldnew\r\n", false},
        {"create with append on a missing file", kCreate | kAppend, false, L"new\r\n", true},
        {"replace does not create", kReplaceContent, false, L"", false},
    };
    for (const auto& c : cases) {
        const ContentRule rule(L"S", c.options, 1, L"new\r\n", 2);
        FileEntry entry;
        // The rule goes by the pass's answer and never looks again: each
        // path on disk says the opposite of what the pass found.
        entry.Path = c.exists ? dir + L"missing.txt" : existing;
        // The text is what the update pass read: the file's content, or
        // nothing for a missing file.
        std::wstring text = c.exists ? L"old" : L"";
        if (c.exists) entry.Encoding = TextEncoding::Utf8;
        EXPECT_TRUE(rule.Apply(entry, c.exists, text)) << "case: " << c.name;
        EXPECT_EQ(text, c.output) << "case: " << c.name << " got \"" << Narrow(text) << "\"";
        if (c.encodingSet) {
            EXPECT_EQ(entry.Encoding, TextEncoding::Utf16LeBom) << "case: " << c.name;
        } else if (c.exists) {
            EXPECT_EQ(entry.Encoding, TextEncoding::Utf8) << "case: " << c.name;
        } else {
            EXPECT_FALSE(entry.Encoding.has_value()) << "case: " << c.name;
        }
    }
}

TEST(ContentRuleApply, FileEncodingOfACreatedFile) {
    const struct {
        std::int32_t fileEncoding;
        TextEncoding encoding;
    } cases[] = {
        {0, TextEncoding::Ansi},
        {1, TextEncoding::Utf8Bom},
        {2, TextEncoding::Utf16LeBom},
        {3, TextEncoding::Utf8Bom},
        {7, TextEncoding::Utf8Bom},
        {-1, TextEncoding::Utf8Bom},
        {INT32_MAX, TextEncoding::Utf8Bom},
    };
    const std::wstring missing = NewTestDirectory() + L"new.ini";
    for (const auto& c : cases) {
        const ContentRule rule(L"S", kCreate, 1, L"x", c.fileEncoding);
        FileEntry entry;
        entry.Path = missing;
        std::wstring text;
        ASSERT_TRUE(rule.Apply(entry, false, text));
        EXPECT_EQ(entry.Encoding, c.encoding) << "FileEncoding " << c.fileEncoding;
        EXPECT_EQ(CreatedFileEncoding(c.fileEncoding), c.encoding)
            << "FileEncoding " << c.fileEncoding;
    }
}

TEST(ApplyRule, RulesRunInAscendingOrder) {
    std::vector<std::unique_ptr<UpdateRule>> rules;
    // In load order 2, 1, 3: applied as 1, 2, 3 the text goes a, b, c, d.
    rules.push_back(std::make_unique<ReplaceRule>(L"S", 0, 2, L"b", L"c"));
    rules.push_back(std::make_unique<ReplaceRule>(L"S", 0, 1, L"a", L"b"));
    rules.push_back(std::make_unique<ReplaceRule>(L"S", 0, 3, L"c", L"d"));
    FileSet set;
    for (const auto& rule : rules) set.Rules.push_back(rule.get());
    FileEntry entry;
    std::wstring text = L"a";
    EXPECT_NO_THROW(ApplyRules(set, entry, true, text));
    EXPECT_EQ(text, L"d");
}

TEST(ApplyRule, AReplaceRuleAfterACreatingRuleWorksOnTheNewText) {
    const std::wstring missing = NewTestDirectory() + L"app.cfg";
    std::vector<std::unique_ptr<UpdateRule>> rules;
    rules.push_back(
        std::make_unique<ReplaceRule>(L"S", RuleOption::MatchCase, 5, L"PORT", L"8080"));
    rules.push_back(std::make_unique<ContentRule>(L"S", kCreate, 3, L"port=PORT", 1));
    rules.push_back(std::make_unique<ReplaceRule>(L"S", 0, 1, L"port", L"never"));
    FileSet set;
    for (const auto& rule : rules) set.Rules.push_back(rule.get());
    FileEntry entry;
    entry.Path = missing;
    std::wstring text;
    EXPECT_NO_THROW(ApplyRules(set, entry, false, text));
    // The rule ordered before the creation saw the empty text.
    EXPECT_EQ(text, L"port=8080");
    EXPECT_EQ(entry.Encoding, TextEncoding::Utf8Bom);
}

TEST(ApplyRule, AFailingRuleStopsTheRulesAfterIt) {
    std::vector<std::unique_ptr<UpdateRule>> rules;
    rules.push_back(std::make_unique<ReplaceRule>(L"S", 0, 1, L"a", L"b"));
    rules.push_back(
        std::make_unique<ReplaceRule>(L"S", RuleOption::RegularExpression, 2, L"(", L""));
    rules.push_back(std::make_unique<ReplaceRule>(L"S", 0, 3, L"b", L"c"));
    FileSet set;
    for (const auto& rule : rules) set.Rules.push_back(rule.get());
    FileEntry entry;
    std::wstring text = L"a";
    EXPECT_THROW(ApplyRules(set, entry, true, text), Exception);
    EXPECT_EQ(text, L"b");
}

TEST(ApplyRule, ARefusedRuleFailsTheFileAndLeavesItsText) {
    // The empty FindPattern of a property that formatted to nothing, and an
    // expression that matches the empty text everywhere: applied, each would
    // put "X" in between every two characters.
    for (const auto& [options, find] : {std::pair<std::int32_t, const wchar_t*>{0, L""},
                                        {RuleOption::RegularExpression, L"q*"}}) {
        const ReplaceRule refused(L"S", options, 1, find, L"X");
        FileSet set;
        set.Rules.push_back(&refused);
        FileEntry entry;
        std::wstring text = L"v=old\r\n";
        EXPECT_THROW(ApplyRules(set, entry, true, text), Exception) << Narrow(find);
        EXPECT_EQ(text, L"v=old\r\n") << Narrow(find);
    }
}

}  // namespace
}  // namespace morvane
