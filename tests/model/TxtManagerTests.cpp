// Loading the update model from ActionData text, as a deferred action gets it.
#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <string>
#include <vector>

#include "actiondata/ActionDataReader.h"
#include "model/ContentRule.h"
#include "model/FieldNumber.h"
#include "model/ReplaceRule.h"
#include "model/TxtManager.h"
#include "support/ActionDataText.h"
#include "support/TestFiles.h"

using morvane::test::Narrow;

namespace morvane {
namespace {

using Row = test::TextRow;
using test::SectionText;

std::wstring Properties(const std::wstring& fileName = L"", const std::wstring& directory = L"") {
    return test::PropertiesSection({L"{PRODUCT-1}", L"1", fileName, directory});
}

// Option bits as a table field holds them.
std::wstring Bits(std::int32_t options) { return std::to_wstring(options); }

// The model loaded from the given section texts, joined as the immediate
// action joins them.
struct Loaded {
    explicit Loaded(const std::vector<std::wstring>& sections, int mode = LoadMode::Apply)
        : reader(ActionDataReader::FromText(test::JoinSections(sections))) {
        reader.Parse();
        manager.Load(reader, mode);
    }
    ActionDataReader reader;
    TxtManager manager;
};

const std::vector<Row> kSets = {
    {L"SET1", L"Comp1", L"*.ini", L"skip.ini", L"C:\\app\\",
     Bits(SetOption::ApplyOnInstall | SetOption::Recursive)},
    {L"SET2", L"Comp2", L"app.cfg", L"", L"C:\\cfg\\",
     Bits(SetOption::KeepBackup | SetOption::StopOnError)},
};

TEST(TxtManagerLoad, ApplyModeBuildsSetsAndRules) {
    const std::vector<Row> rules = {
        {L"SET1", L"old", L"new", Bits(RuleOption::RegularExpression), L"2", L"9"},
        {L"SET2", L"line", L"ignored", Bits(RuleOption::AppendText), L"1", L"2"},
        {L"SET1", L"a", L"b", L"0", L"3", L""},
    };
    const Loaded loaded({Properties(), SectionText(kSets), SectionText(rules)});
    const TxtManager& m = loaded.manager;

    EXPECT_EQ(m.ProductCode, L"{PRODUCT-1}");
    EXPECT_EQ(m.RollbackDisabled, L"1");
    ASSERT_EQ(m.FileSets.size(), 2u);
    const FileSet& set1 = m.FileSets.at(L"SET1");
    EXPECT_EQ(set1.Key, L"SET1");
    EXPECT_EQ(set1.FileName, L"*.ini");
    EXPECT_EQ(set1.ExcludedFileName, L"skip.ini");
    EXPECT_EQ(set1.Directory, L"C:\\app\\");
    EXPECT_EQ(set1.Options, SetOption::ApplyOnInstall | SetOption::Recursive);
    EXPECT_TRUE(set1.Files.empty());

    ASSERT_EQ(m.Rules.size(), 3u);
    ASSERT_EQ(set1.Rules.size(), 2u);
    EXPECT_EQ(set1.Rules[0], m.Rules[0].get());
    EXPECT_EQ(set1.Rules[1], m.Rules[2].get());
    ASSERT_EQ(m.FileSets.at(L"SET2").Rules.size(), 1u);
    EXPECT_EQ(m.FileSets.at(L"SET2").Rules[0], m.Rules[1].get());

    const auto* replace = dynamic_cast<const ReplaceRule*>(m.Rules[0].get());
    ASSERT_NE(replace, nullptr);
    EXPECT_EQ(replace->SetKey, L"SET1");
    EXPECT_EQ(replace->FindPattern, L"old");
    EXPECT_EQ(replace->ReplacePattern, L"new");
    EXPECT_EQ(replace->Options, RuleOption::RegularExpression);
    EXPECT_EQ(replace->Order, 2);

    // A ContentRule takes its text from FindPattern; ReplacePattern is not read.
    const auto* content = dynamic_cast<const ContentRule*>(m.Rules[1].get());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->Text, L"line");
    EXPECT_EQ(content->FileEncoding, 2);
    EXPECT_EQ(content->Order, 1);
}

TEST(TxtManagerLoad, RuleKindFollowsTheContentBits) {
    const struct {
        const char* name;
        std::int32_t options;
        RuleKind kind;
    } cases[] = {
        {"no bits", 0, RuleKind::Replace},
        {"every replace bit",
         RuleOption::RegularExpression | RuleOption::MatchCase | RuleOption::WholeWord |
             RuleOption::FirstOnly,
         RuleKind::Replace},
        {"CreateIfMissing", RuleOption::CreateIfMissing, RuleKind::Content},
        {"AppendText", RuleOption::AppendText, RuleKind::Content},
        {"ReplaceContent alone stays a replace rule", RuleOption::ReplaceContent,
         RuleKind::Replace},
        {"ReplaceContent with CreateIfMissing",
         RuleOption::ReplaceContent | RuleOption::CreateIfMissing, RuleKind::Content},
        {"bits above ReplaceContent are not read", RuleOption::ReplaceContent << 1,
         RuleKind::Replace},
    };
    for (const auto& c : cases) {
        const Loaded loaded({Properties(), SectionText(kSets),
                             SectionText({{L"SET1", L"f", L"r", Bits(c.options), L"1", L"0"}})});
        ASSERT_EQ(loaded.manager.Rules.size(), 1u) << "case: " << c.name;
        const UpdateRule& rule = *loaded.manager.Rules[0];
        EXPECT_EQ(RuleKindOf(rule.Options), c.kind) << "case: " << c.name;
        if (c.kind == RuleKind::Replace) {
            const ReplaceRule* replace = AsReplaceRule(rule);
            ASSERT_NE(replace, nullptr) << "case: " << c.name;
            EXPECT_EQ(replace->ReplacePattern, L"r") << "case: " << c.name;
        } else {
            EXPECT_TRUE(std::holds_alternative<const ContentRule*>(rule.AsKind()))
                << "case: " << c.name;
        }
    }
}

TEST(TxtManagerLoad, TestOverridesReplaceEverySetsValuesWhenNonEmpty) {
    const struct {
        const char* name;
        const wchar_t* fileName;
        const wchar_t* directory;
        const wchar_t* set1Name;
        const wchar_t* set2Directory;
    } cases[] = {
        {"no overrides", L"", L"", L"*.ini", L"C:\\cfg\\"},
        {"file name only", L"one.txt", L"", L"one.txt", L"C:\\cfg\\"},
        {"directory only", L"", L"C:\\test\\", L"*.ini", L"C:\\test\\"},
        {"both", L"one.txt", L"C:\\test\\", L"one.txt", L"C:\\test\\"},
    };
    for (const auto& c : cases) {
        const Loaded loaded({Properties(c.fileName, c.directory), SectionText(kSets), L""});
        const FileSet& set1 = loaded.manager.FileSets.at(L"SET1");
        const FileSet& set2 = loaded.manager.FileSets.at(L"SET2");
        EXPECT_EQ(set1.FileName, c.set1Name) << "case: " << c.name;
        EXPECT_EQ(set2.FileName, *c.fileName ? c.fileName : L"app.cfg") << "case: " << c.name;
        EXPECT_EQ(set1.Directory, *c.directory ? c.directory : L"C:\\app\\") << "case: " << c.name;
        EXPECT_EQ(set2.Directory, c.set2Directory) << "case: " << c.name;
        // The excluded mask is never overridden.
        EXPECT_EQ(set1.ExcludedFileName, L"skip.ini") << "case: " << c.name;
    }
}

TEST(TxtManagerLoad, CommitAndRollbackModesLoadOnlyTheProperties) {
    for (const int mode : {LoadMode::Commit, LoadMode::Rollback}) {
        const Loaded loaded({Properties(L"x.txt", L"C:\\t\\"), SectionText(kSets),
                             SectionText({{L"SET1", L"a", L"b", L"0", L"1", L"0"}})},
                            mode);
        EXPECT_EQ(loaded.manager.ProductCode, L"{PRODUCT-1}") << "mode " << mode;
        EXPECT_EQ(loaded.manager.RollbackDisabled, L"1") << "mode " << mode;
        EXPECT_TRUE(loaded.manager.FileSets.empty()) << "mode " << mode;
        EXPECT_TRUE(loaded.manager.Rules.empty()) << "mode " << mode;
    }
}

TEST(TxtManagerLoad, FirstRowOfADuplicateKeyWins) {
    const std::vector<Row> sets = {
        {L"SET1", L"C1", L"first.txt", L"", L"C:\\one\\", Bits(SetOption::ApplyOnInstall)},
        {L"SET1", L"C2", L"second.txt", L"", L"C:\\two\\", Bits(SetOption::ApplyOnUninstall)},
    };
    const Loaded loaded(
        {Properties(), SectionText(sets), SectionText({{L"SET1", L"a", L"b", L"0", L"1", L"0"}})});
    ASSERT_EQ(loaded.manager.FileSets.size(), 1u);
    const FileSet& set = loaded.manager.FileSets.at(L"SET1");
    EXPECT_EQ(set.FileName, L"first.txt");
    EXPECT_EQ(set.Directory, L"C:\\one\\");
    EXPECT_EQ(set.Options, SetOption::ApplyOnInstall);
    EXPECT_EQ(set.Rules.size(), 1u);
}

TEST(TxtManagerLoad, SetsKeepTheOrderOfTheData) {
    // Keys in no sorted order, one of them twice: the update pass runs the
    // sets as the data lists them, the first row of a key in its place.
    const std::vector<Row> sets = {
        {L"Q", L"C", L"q.txt", L"", L"C:\\", L"1"}, {L"B", L"C", L"b.txt", L"", L"C:\\", L"1"},
        {L"Z", L"C", L"z.txt", L"", L"C:\\", L"1"}, {L"B", L"C", L"b2.txt", L"", L"C:\\", L"1"},
        {L"A", L"C", L"a.txt", L"", L"C:\\", L"1"}, {L"M", L"C", L"m.txt", L"", L"C:\\", L"1"},
    };
    const Loaded loaded(
        {Properties(), SectionText(sets), SectionText({{L"A", L"x", L"y", L"0", L"1", L"0"}})});
    std::vector<std::string> order;
    for (const FileSet& set : loaded.manager.FileSets) {
        order.push_back(Narrow(set.Key + L":" + set.FileName));
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"Q:q.txt", "B:b.txt", "Z:z.txt", "A:a.txt", "M:m.txt"}));
    EXPECT_EQ(loaded.manager.FileSets.at(L"A").Rules.size(), 1u);
}

TEST(TxtManagerLoad, RulesOfAMissingSetAreKeptButListedNowhere) {
    // The install-time filter dropped SET9's row: its rule is loaded and owned
    // (and released with the manager, which the sanitizers watch), never applied.
    const Loaded loaded({Properties(), SectionText(kSets),
                         SectionText({{L"SET9", L"a", L"b", L"0", L"1", L"0"},
                                      {L"SET1", L"c", L"d", L"0", L"2", L"0"}})});
    ASSERT_EQ(loaded.manager.Rules.size(), 2u);
    EXPECT_EQ(loaded.manager.Rules[0]->SetKey, L"SET9");
    for (const FileSet& set : loaded.manager.FileSets) {
        for (const UpdateRule* rule : set.Rules) {
            EXPECT_NE(rule, loaded.manager.Rules[0].get()) << Narrow(set.Key);
        }
    }
    EXPECT_EQ(loaded.manager.FileSets.at(L"SET1").Rules.size(), 1u);
}

TEST(TxtManagerLoad, MissingSectionsAndFieldsReadAsEmpty) {
    const struct {
        const char* name;
        std::wstring text;
        std::size_t sets;
        std::size_t rules;
    } cases[] = {
        {"nothing at all", L"", 0, 0},
        {"properties only", Properties(), 0, 0},
        {"no rules section", Properties() + kSectionSeparator + SectionText(kSets), 2, 0},
        {"short rows", Properties() + kSectionSeparator + L"S" + kSectionSeparator + L"S", 1, 1},
    };
    for (const auto& c : cases) {
        ActionDataReader reader = ActionDataReader::FromText(c.text);
        reader.Parse();
        TxtManager manager;
        manager.Load(reader, LoadMode::Apply);
        EXPECT_EQ(manager.FileSets.size(), c.sets) << "case: " << c.name;
        EXPECT_EQ(manager.Rules.size(), c.rules) << "case: " << c.name;
        if (c.sets == 1) {
            const FileSet& set = manager.FileSets.at(L"S");
            EXPECT_EQ(set.FileName, L"") << "case: " << c.name;
            EXPECT_EQ(set.Options, 0) << "case: " << c.name;
            ASSERT_EQ(set.Rules.size(), 1u) << "case: " << c.name;
            EXPECT_EQ(set.Rules[0]->Order, 0) << "case: " << c.name;
            EXPECT_NE(AsReplaceRule(*set.Rules[0]), nullptr) << "case: " << c.name;
        }
    }
}

TEST(TxtManagerLoad, NumbersAreReadAsText) {
    const struct {
        const char* name;
        const wchar_t* text;
        std::int32_t value;
    } cases[] = {
        {"plain", L"12", 12},
        {"leading space", L" 12", 12},
        {"leading tab and line breaks", L"\t\r\n12", 12},
        {"trailing letters", L"12ab", 12},
        {"empty", L"", 0},
        {"letters only", L"abc", 0},
        {"sign only", L"-", 0},
        {"space after the sign", L"- 5", 0},
        {"negative", L"-7", -7},
        {"plus sign", L"+7", 7},
        {"leading zeros", L"0042", 42},
        {"largest", L"2147483647", INT32_MAX},
        {"smallest", L"-2147483648", INT32_MIN},
        {"just beyond the top", L"2147483648", INT32_MAX},
        {"just beyond the bottom", L"-2147483649", INT32_MIN},
        {"far beyond", L"99999999999999999999999999", INT32_MAX},
        {"far below", L"-99999999999999999999999999", INT32_MIN},
        {"non-ASCII digits are not digits", L"\x0661\x0662", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FieldNumber(c.text), c.value) << "case: " << c.name;
    }
    // The loader reads every numeric column through it.
    const Loaded loaded({Properties(), SectionText({{L"S", L"C", L"f", L"", L"C:\\d\\", L" 12"}}),
                         SectionText({{L"S", L"t", L"", L"96abc", L"-3x", L"99999999999"}})});
    EXPECT_EQ(loaded.manager.FileSets.at(L"S").Options, 12);
    const auto* rule = dynamic_cast<const ContentRule*>(loaded.manager.Rules.at(0).get());
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->Options, 96);
    EXPECT_EQ(rule->Order, -3);
    EXPECT_EQ(rule->FileEncoding, INT32_MAX);
}

}  // namespace
}  // namespace morvane
