// Cutting ActionData into sections, rows and fields, and the two accessors.
#include <gtest/gtest.h>

#include "actiondata/ActionDataReader.h"
#include "support/ActionDataText.h"
#include "support/TestFiles.h"

#include <string>
#include <vector>

namespace morvane {
namespace {

using test::Narrow;
using Parts = std::vector<std::wstring>;

const std::wstring F(1, kFieldSeparator);
const std::wstring R(1, kRowSeparator);
const std::wstring S(1, kSectionSeparator);

TEST(SplitActionData, Pieces) {
    const struct {
        const char* name;
        std::wstring text;
        Parts parts;
    } cases[] = {
        {"empty text gives nothing", L"", {}},
        {"no separator gives the text", L"a", {L"a"}},
        {"lone separator gives two empty parts", F, {L"", L""}},
        {"trailing separator gives an empty last part", L"a" + F, {L"a", L""}},
        {"leading separator gives an empty first part", F + L"b", {L"", L"b"}},
        {"neighbouring separators give an empty part", L"a" + F + F + L"b", {L"a", L"", L"b"}},
        {"other separators are plain characters", L"a" + R + L"b", {L"a" + R + L"b"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitActionData(c.text, kFieldSeparator), c.parts) << "case: " << c.name;
    }
}

TEST(ActionDataReader, EmptyTextDoesNotParse) {
    ActionDataReader reader = ActionDataReader::FromText(L"");
    EXPECT_FALSE(reader.Parse());
    EXPECT_TRUE(reader.Sections().empty());
}

// The ActionData of one file set and one rule for it.
const std::wstring kExample = test::JoinSections(
    {test::PropertiesSection({L"{11111111-2222-3333-4444-555555555555}", L"", L"", L""}),
     test::RowText({L"SET1", L"Comp1", L"*.ini", L"", L"C:\\App\\", L"1"}),
     test::RowText({L"SET1", L"old", L"new", L"0", L"1", L"0"})});

TEST(ActionDataReader, ParsesTheExample) {
    ActionDataReader reader = ActionDataReader::FromText(kExample);
    ASSERT_TRUE(reader.Parse());
    const auto& sections = reader.Sections();
    ASSERT_EQ(sections.size(), 3u);

    ASSERT_EQ(sections[0].size(), 4u);
    EXPECT_EQ(reader.FindProperty(sections[0], L"ProductCode"),
              L"{11111111-2222-3333-4444-555555555555}");
    for (const auto* name :
         {L"RollbackDisabled", L"QX_TEST_MORVANE_FILE_NAME", L"QX_TEST_MORVANE_DIRECTORY"}) {
        EXPECT_EQ(reader.FindProperty(sections[0], name), L"") << Narrow(name);
    }

    ASSERT_EQ(sections[1].size(), 1u);
    EXPECT_EQ(sections[1][0], (Parts{L"SET1", L"Comp1", L"*.ini", L"", L"C:\\App\\", L"1"}));
    ASSERT_EQ(sections[2].size(), 1u);
    EXPECT_EQ(sections[2][0], (Parts{L"SET1", L"old", L"new", L"0", L"1", L"0"}));
}

TEST(ActionDataReader, ShapesOfSectionsAndRows) {
    const struct {
        const char* name;
        std::wstring text;
        std::vector<std::vector<Parts>> sections;
    } cases[] = {
        {"empty middle section has no rows", L"a" + S + S + L"b", {{{L"a"}}, {}, {{L"b"}}}},
        {"trailing section separator gives a last section without rows", L"a" + S, {{{L"a"}}, {}}},
        {"trailing row separator gives a last row without fields", L"a" + R, {{{L"a"}, {}}}},
        {"trailing field separator gives an empty last field", L"a" + F, {{{L"a", L""}}}},
        {"only separators", S, {{}, {}}},
    };
    for (const auto& c : cases) {
        ActionDataReader reader = ActionDataReader::FromText(c.text);
        ASSERT_TRUE(reader.Parse()) << "case: " << c.name;
        ASSERT_EQ(reader.Sections().size(), c.sections.size()) << "case: " << c.name;
        for (std::size_t s = 0; s < c.sections.size(); ++s) {
            const ActionDataSection& section = reader.Sections()[s];
            ASSERT_EQ(section.size(), c.sections[s].size())
                << "case: " << c.name << " section " << s;
            for (std::size_t r = 0; r < section.size(); ++r) {
                EXPECT_EQ(section[r], c.sections[s][r]) << "case: " << c.name << " row " << r;
            }
        }
    }
}

TEST(ActionDataReader, FieldAtBeyondTheRowIsTheSharedEmptyText) {
    const ActionDataReader reader = ActionDataReader::FromText(L"x");
    const ActionDataRow empty;
    const ActionDataRow two{L"a", L"b"};
    EXPECT_EQ(&reader.FieldAt(two, 1), &two[1]);
    EXPECT_EQ(reader.FieldAt(empty, 0), L"");
    EXPECT_EQ(reader.FieldAt(two, 2), L"");
    EXPECT_EQ(&reader.FieldAt(empty, 0), &reader.FieldAt(two, 99));
}

TEST(ActionDataReader, FindProperty) {
    ActionDataReader reader = ActionDataReader::FromText(test::SectionText(
        {{L"A", L"first"}, {L"A", L"second"}, {L"NoValue"}, {L"B", L"b", L"extra"}}));
    ASSERT_TRUE(reader.Parse());
    const ActionDataSection& section = reader.Sections()[0];
    const struct {
        const char* name;
        std::wstring property;
        std::wstring value;
    } cases[] = {
        {"first of two rows wins", L"A", L"first"},
        {"row without value field", L"NoValue", L""},
        {"fields after the value are ignored", L"B", L"b"},
        {"names compare case-sensitively", L"a", L""},
        {"missing name", L"C", L""},
        {"no partial match", L"No", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(reader.FindProperty(section, c.property), c.value) << "case: " << c.name;
    }
}

}  // namespace
}  // namespace morvane
