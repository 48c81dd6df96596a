// The table serializer over stand-in tables shaped to show its edge cases:
// missing tables, empty fields, rows with fewer or more columns than the
// descriptor, and installer calls that fail.
#include "actiondata/ActionDataFormat.h"
#include "actiondata/ActionDataSchema.h"
#include "actiondata/TableSerializer.h"
#include "errors/Exception.h"
#include "errors/MessageNumbers.h"
#include "installer/DatabaseView.h"

#include "support/StandinTables.h"
#include "standin/Faults.h"
#include "standin/MsiControl.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

using standin::MsiCell;
using test::Narrow;

const std::wstring F(1, kFieldSeparator);
const std::wstring R(1, kRowSeparator);
const std::wstring S(1, kSectionSeparator);

// What the refusal `write` raised names, as ControlCharacter's one argument;
// empty (and a test failure) when it raised nothing of the kind.
template <typename Write>
std::wstring RefusedWhere(Write write) {
    try {
        write();
    } catch (const Exception& refused) {
        EXPECT_EQ(refused.ErrorNumber, MessageNumber::ControlCharacter);
        const std::vector<std::wstring> texts = ArgumentTexts(refused.Arguments);
        EXPECT_EQ(texts.size(), 1u);
        return texts.empty() ? std::wstring() : texts.front();
    }
    ADD_FAILURE() << "nothing was refused";
    return std::wstring();
}

class TableSerializerEdges : public ::testing::Test {
  protected:
    void SetUp() override { session_ = standin::CreateSession(); }
    void TearDown() override { EXPECT_EQ(standin::OpenHandleCount(), 0u) << "a handle leaked"; }

    void AddSetTable(const std::wstring& keyType = L"s72") {
        standin::CreateTable(session_, L"QX_MorvaneSet",
                             {{L"Key", keyType},
                              {L"Component", L"s72"},
                              {L"FileName", L"s255"},
                              {L"ExcludedFileName", L"S255"},
                              {L"Directory", L"S72"},
                              {L"Options", L"I4"}});
    }
    void AddRuleTable() { test::CreateRuleTable(session_); }
    std::wstring Serialize() {
        DatabaseView view(session_);
        return SerializeTables(view, session_);
    }

    MSIHANDLE session_ = 0;
};

TEST_F(TableSerializerEdges, MissingTablesGiveEmptySections) {
    EXPECT_EQ(Narrow(Serialize()), Narrow(S));
    AddRuleTable();
    standin::InsertRow(session_, L"QX_Morvane", {L"A", 1, L"x", L"y", 0, 0});
    EXPECT_EQ(Narrow(Serialize()),
              Narrow(S + L"A" + F + L"x" + F + L"y" + F + L"0" + F + L"1" + F + L"0"));
}

TEST_F(TableSerializerEdges, EmptyFieldsKeepEveryPosition) {
    AddSetTable(L"S72");
    standin::InsertRow(
        session_, L"QX_MorvaneSet",
        {MsiCell::Null(), L"C", L"f", MsiCell::Null(), MsiCell::Null(), MsiCell::Null()});
    standin::InsertRow(session_, L"QX_MorvaneSet", {L"K", L"C", L"f", L"x", L"UNSET_DIR", 2});
    standin::ClearCallLog();
    EXPECT_EQ(Narrow(Serialize()),
              Narrow(F + L"C" + F + L"f" + F + F + F + R +  //
                     L"K" + F + L"C" + F + L"f" + F + L"x" + F + F + L"2" + S));
    // The empty Directory is not looked up; the unset one is, and reads empty.
    const auto reads = standin::CallsOf("MsiGetPropertyW");
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(reads.front(), "MsiGetPropertyW UNSET_DIR 0");
}

// File sets are written in the order of their Key, code unit by code unit,
// whatever order the database returns them in (here: as inserted), so that
// a set that makes a file runs before one named after it that changes it.
TEST_F(TableSerializerEdges, FileSetsAreWrittenInTheOrderOfTheirKey) {
    AddSetTable();
    for (const wchar_t* key : {L"Make", L"Conf", L"a", L"B", L"Conf2"}) {
        standin::InsertRow(session_, L"QX_MorvaneSet", {key, L"C", L"f", MsiCell::Null(), L"", 1});
    }
    std::wstring expected;
    for (const wchar_t* key : {L"B", L"Conf", L"Conf2", L"Make", L"a"}) {
        if (!expected.empty()) expected += R;
        expected += std::wstring(key) + F + L"C" + F + L"f" + F + F + F + L"1";
    }
    EXPECT_EQ(Narrow(Serialize()), Narrow(expected + S));
}

TEST_F(TableSerializerEdges, RowsWriteOnlyTheDescriptorsColumnsAndStopWhenTheRowEnds) {
    // More columns than the descriptor: the others are not written.
    standin::CreateTable(session_, L"QX_Morvane",
                         {{L"Extra", L"s10"},
                          {L"MorvaneSet", L"s72"},
                          {L"Order", L"i4"},
                          {L"FindPattern", L"L0"},
                          {L"ReplacePattern", L"L0"},
                          {L"Options", L"i4"},
                          {L"FileEncoding", L"I4"}});
    standin::InsertRow(session_, L"QX_Morvane", {L"e", L"A", 1, L"x", L"y", 0, 0});
    // Three columns: only as many fields as the row holds, by the
    // descriptor's names (FileName is missing and reads empty).
    standin::CreateTable(session_, L"QX_MorvaneSet",
                         {{L"Key", L"s72"}, {L"Component", L"s72"}, {L"Options", L"i4"}});
    standin::InsertRow(session_, L"QX_MorvaneSet", {L"K", L"C", 1});
    EXPECT_EQ(Narrow(Serialize()), Narrow(L"K" + F + L"C" + F + S + L"A" + F + L"x" + F + L"y" + F +
                                          L"0" + F + L"1" + F + L"0"));
}

TEST_F(TableSerializerEdges, EscapeBitsEscapeTheFormattedValuesOfReplacePatternOnly) {
    AddRuleTable();
    ASSERT_EQ(MsiSetPropertyW(session_, L"COMPANY", L"M\u00fcller & S\u00f6hne \"1\" <[X]>\n"),
              ERROR_SUCCESS);
    const std::wstring pattern = L"<add value=\"[COMPANY]\" & [\\[]k[\\]] />";
    standin::InsertRow(session_, L"QX_Morvane", {L"A", 1, L"[COMPANY]", pattern, 0, 0});
    standin::InsertRow(session_, L"QX_Morvane",
                       {L"A", 2, L"[COMPANY]", pattern, RuleOption::EscapeXml, 0});
    standin::InsertRow(session_, L"QX_Morvane",
                       {L"A", 3, L"[COMPANY]", pattern, RuleOption::EscapeJson, 0});
    const std::wstring company = L"M\u00fcller & S\u00f6hne \"1\" <[X]>\n";
    const auto row = [&](const wchar_t* order, const std::wstring& replace, std::int32_t options) {
        return L"A" + F + company + F + replace + F + std::to_wstring(options) + F + order + F +
               L"0";
    };
    // The pattern's own text (its '&', its escaped brackets) stays as written;
    // FindPattern is never escaped.
    EXPECT_EQ(
        Narrow(Serialize()),
        Narrow(S + row(L"1", L"<add value=\"" + company + L"\" & [k] />", 0) + R +
               row(L"2",
                   L"<add value=\"M\u00fcller &amp; S\u00f6hne &quot;1&quot; "
                   L"&lt;[X]&gt;&#10;\" & [k] />",
                   RuleOption::EscapeXml) +
               R +
               row(L"3", L"<add value=\"M\u00fcller & S\u00f6hne \\\"1\\\" <[X]>\\n\" & [k] />",
                   RuleOption::EscapeJson)));
}

TEST_F(TableSerializerEdges, FailedInstallerCallsGiveEmptyTexts) {
    AddSetTable();
    AddRuleTable();
    standin::SetSessionProperty(session_, L"DIR", L"C:\\d\\");
    standin::InsertRow(session_, L"QX_MorvaneSet", {L"K", L"C", L"f", MsiCell::Null(), L"DIR", 1});
    standin::InsertRow(session_, L"QX_Morvane", {L"K", 1, L"[DIR]", L"y", 0, 0});
    const std::wstring set = L"K" + F + L"C" + F + L"f" + F + F + L"C:\\d\\" + F + L"1";
    const std::wstring rule = L"K" + F + L"C:\\d\\" + F + L"y" + F + L"0" + F + L"1" + F + L"0";
    struct Case {
        const char* name;
        const char* failing;
        int count;  // calls failed from the first on; -1: every call
        std::wstring expected;
    } const cases[] = {
        {"no failure", "", 0, set + S + rule},
        {"first query cannot be opened", "MsiDatabaseOpenViewW", 1, S + rule},
        {"directory cannot be read", "MsiGetPropertyW", -1,
         L"K" + F + L"C" + F + L"f" + F + F + F + L"1" + S + rule},
        {"patterns cannot be formatted", "MsiFormatRecordW", -1,
         set + S + L"K" + F + F + F + L"0" + F + L"1" + F + L"0"},
        {"no database", "MsiGetActiveDatabase", -1, S},
    };
    for (const Case& c : cases) {
        standin::ClearCallLog();
        if (c.count != 0) standin::FailCall(c.failing, 1, c.count);
        EXPECT_EQ(Narrow(Serialize()), Narrow(c.expected)) << "case: " << c.name;
        if (c.count != 0) standin::FailCall(c.failing, 1, 0);
        EXPECT_EQ(standin::OpenHandleCount(), 0u) << "case: " << c.name;
    }
}

TEST_F(TableSerializerEdges, WritingStopsAtTheFirstValueHoldingASeparator) {
    // A table of our own without key columns names the row by its place.
    standin::CreateTable(session_, L"QX_Pairs", {{L"Name", L"s72"}, {L"Value", L"S255"}});
    standin::InsertRow(session_, L"QX_Pairs", {L"a", L"one"});
    standin::InsertRow(session_, L"QX_Pairs", {L"b", L"tw\x0003o"});
    standin::InsertRow(session_, L"QX_Pairs", {L"c", L"th\x0001ree"});
    const ColumnDescriptor columns[] = {
        {L"Name", false, false}, {L"Value", false, false}, {nullptr, false, false}};
    const wchar_t* const noOrder[] = {nullptr};
    const TableDescriptor tables[] = {
        {L"QX_Pairs", columns, noOrder, nullptr, nullptr, nullptr, false},
        {L"QX_Pairs", columns, noOrder, nullptr, nullptr, nullptr, false},
        {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false}};
    DatabaseView view(session_);
    EXPECT_EQ(Narrow(RefusedWhere([&] { SerializeTables(tables, view, session_); })),
              "table QX_Pairs, row (2), column Value");
}

// "[~]" in a formatted value is refused whatever its formatting gives: the
// NUL kept (as here), or the text cut at it or lost (as an installer that
// cuts it gives less than was written).
TEST_F(TableSerializerEdges, AFormattedValueThatMakesANulIsRefused) {
    for (const bool formattingFails : {false, true}) {
        standin::ResetAll();
        SetUp();
        standin::CreateTable(session_, L"QX_Pairs", {{L"Name", L"s72"}, {L"Value", L"S255"}});
        standin::InsertRow(session_, L"QX_Pairs", {L"a", L"be[~]fore"});
        const ColumnDescriptor columns[] = {
            {L"Name", false, false}, {L"Value", true, false}, {nullptr, false, false}};
        const wchar_t* const noOrder[] = {nullptr};
        const TableDescriptor tables[] = {
            {L"QX_Pairs", columns, noOrder, nullptr, nullptr, nullptr, false},
            {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false}};
        if (formattingFails) standin::FailCall("MsiFormatRecordW", 1, -1);
        DatabaseView view(session_);
        const std::wstring where = RefusedWhere([&] { SerializeTables(tables, view, session_); });
        standin::ClearFaults();
        EXPECT_EQ(Narrow(where), "table QX_Pairs, row (1), column Value") << formattingFails;
    }
}

}  // namespace
}  // namespace morvane
