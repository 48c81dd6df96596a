// DatabaseView on the stand-in: the calls it makes, failures injected into
// them, and the handles it leaves behind (none).
#include <gtest/gtest.h>

#include "installer/DatabaseView.h"
#include "standin/Faults.h"
#include "standin/MsiControl.h"

#include <string>
#include <vector>

namespace morvane {
namespace {

using Calls = std::vector<std::string>;

class DatabaseViewStandin : public ::testing::Test {
  protected:
    void SetUp() override {
        session_ = standin::CreateSession();
        standin::CreateTable(session_, L"T",
                             {{L"Name", L"s72"}, {L"Value", L"I4"}, {L"Other", L"j2"}});
        standin::InsertRow(session_, L"T", {L"a", 1, 10});
        standin::InsertRow(session_, L"T", {L"b", 2, 20});
        standin::InsertRow(session_, L"T", {L"c", 3, 30});
    }
    void TearDown() override { EXPECT_EQ(standin::OpenHandleCount(), 0u) << "a handle leaked"; }
    MSIHANDLE session_ = 0;
};

TEST_F(DatabaseViewStandin, SkipsColumnsOfOtherKinds) {
    DatabaseView view(session_);
    ASSERT_TRUE(view.Query(L"T"));
    EXPECT_EQ(view.ColumnKinds(), (std::vector<wchar_t>{L's', L'i', L'j'}));
    EXPECT_EQ(view.Rows().front(), (TableRow{{L"Name", L"a"}, {L"Value", L"1"}}));
}

TEST_F(DatabaseViewStandin, CallsOfOneQuery) {
    DatabaseView view(session_);
    standin::ClearCallLog();
    ASSERT_TRUE(view.Query(L"T"));
    EXPECT_EQ(standin::CallsOf("MsiDatabaseOpenViewW"),
              (Calls{"MsiDatabaseOpenViewW SELECT * FROM `T`"}));
    EXPECT_EQ(standin::CallsOf("MsiViewExecute").size(), 1u);
    EXPECT_EQ(standin::CallsOf("MsiViewGetColumnInfo"),
              (Calls{"MsiViewGetColumnInfo 0", "MsiViewGetColumnInfo 1"}));
    // Three rows, then the fetch that finds none.
    EXPECT_EQ(standin::CallsOf("MsiViewFetch").size(), 4u);
    // Each string: a probe of capacity 0, then a read of its length plus one.
    const Calls strings = standin::CallsOf("MsiRecordGetStringW");
    const Calls lastRow(strings.end() - 2, strings.end());
    EXPECT_EQ(lastRow, (Calls{"MsiRecordGetStringW 1 0", "MsiRecordGetStringW 1 2"}));
    EXPECT_EQ(standin::OpenHandleCount(), 2u) << "the view and the database stay open";
}

TEST_F(DatabaseViewStandin, ResetClosesTheView) {
    DatabaseView view(session_);
    ASSERT_TRUE(view.Query(L"T"));
    standin::ClearCallLog();
    view.Reset();
    ASSERT_EQ(standin::CallLog().size(), 2u);
    EXPECT_EQ(standin::CallLog()[0], "MsiViewClose");
    EXPECT_EQ(standin::CallLog()[1].rfind("MsiCloseHandle", 0), 0u);
    EXPECT_TRUE(view.Rows().empty());
    EXPECT_TRUE(view.TableName().empty());
    EXPECT_TRUE(view.IsUsable());
    EXPECT_EQ(standin::OpenHandleCount(), 1u) << "only the database stays open";
}

TEST_F(DatabaseViewStandin, InjectedFailures) {
    const struct {
        const char* name;
        const char* function;
        int nth;
        bool found;
        std::size_t rows;
        std::size_t columns;
        bool usable;
    } cases[] = {
        {"open fails", "MsiDatabaseOpenViewW", 1, false, 0, 0, false},
        {"execute fails", "MsiViewExecute", 1, false, 0, 0, false},
        {"second fetch fails: the first row stays", "MsiViewFetch", 2, true, 1, 3, true},
        {"column names fail: rows without entries", "MsiViewGetColumnInfo", 1, true, 3, 0, true},
    };
    for (const auto& c : cases) {
        standin::FailCall(c.function, c.nth);
        DatabaseView view(session_);
        EXPECT_EQ(view.Query(L"T"), c.found) << "case: " << c.name;
        EXPECT_EQ(view.Rows().size(), c.rows) << "case: " << c.name;
        EXPECT_EQ(view.ColumnNames().size(), c.columns) << "case: " << c.name;
        EXPECT_EQ(view.IsUsable(), c.usable) << "case: " << c.name;
        for (const TableRow& row : view.Rows()) {
            EXPECT_TRUE(row.empty() || c.columns > 0) << "case: " << c.name;
        }
    }
}

TEST_F(DatabaseViewStandin, UnreadableFieldsAreEmptyAndTheRowStays) {
    DatabaseView view(session_);
    // The first six string reads are the column names and types.
    standin::FailCall("MsiRecordGetStringW", 7, -1);
    standin::FailCall("MsiRecordGetInteger", 1, -1);
    ASSERT_TRUE(view.Query(L"T"));
    ASSERT_EQ(view.Rows().size(), 3u);
    EXPECT_EQ(view.Rows()[0], (TableRow{{L"Name", L""}, {L"Value", L""}}));
}

TEST_F(DatabaseViewStandin, UnreadableColumnInfoCountsAsEmptyText) {
    DatabaseView view(session_);
    standin::FailCall("MsiRecordGetStringW", 1, 3);
    ASSERT_TRUE(view.Query(L"T"));
    EXPECT_EQ(view.ColumnNames(), (std::vector<std::wstring>{L"", L"", L""}));
    EXPECT_EQ(view.ColumnKinds(), (std::vector<wchar_t>{L's', L'i', L'j'}));

    standin::FailCall("MsiRecordGetStringW", 4, 3);
    ASSERT_TRUE(view.Query(L"T"));
    EXPECT_EQ(view.ColumnKinds(), (std::vector<wchar_t>{L'\0', L'\0', L'\0'}));
    EXPECT_TRUE(view.Rows()[0].empty());
}

TEST_F(DatabaseViewStandin, LongStringsAndLongColumnNames) {
    const std::wstring longName(300, L'N');
    const std::wstring longValue(5000, L'v');
    standin::CreateTable(session_, L"Long", {{longName, L"s0"}, {L"Text", L"S0"}});
    standin::InsertRow(session_, L"Long", {L"k", longValue});
    DatabaseView view(session_);
    ASSERT_TRUE(view.Query(L"Long"));
    // A name beyond the column-name buffer reads as empty text.
    EXPECT_EQ(view.ColumnNames(), (std::vector<std::wstring>{L"", L"Text"}));
    EXPECT_EQ(DatabaseView::FieldOf(view.Rows()[0], L"Text"), longValue);
}

TEST_F(DatabaseViewStandin, OwnsOnlyTheDatabaseItObtained) {
    const MSIHANDLE database = standin::CreateDatabase();
    standin::CreateTable(database, L"T", {{L"A", L"s72"}});
    {
        DatabaseView view(database);
        EXPECT_FALSE(view.Query(L"T"));
        EXPECT_TRUE(view.IsUsable());
    }
    EXPECT_TRUE(standin::IsHandleOpen(database));
    EXPECT_EQ(MsiCloseHandle(database), ERROR_SUCCESS);
    {
        DatabaseView view(session_);
        EXPECT_TRUE(view.Query(L"T"));
        EXPECT_EQ(standin::OpenHandleCount(), 2u);
    }
    EXPECT_EQ(standin::OpenHandleCount(), 0u);
}

TEST_F(DatabaseViewStandin, ErrorMessageTakesTheLastRow) {
    standin::CreateTable(session_, L"Error", {{L"Error", L"i2"}, {L"Message", L"L0"}});
    standin::InsertRow(session_, L"Error", {4112, L"first"});
    standin::InsertRow(session_, L"Error", {4112, L"second"});
    standin::InsertRow(session_, L"Error", {4116, L"other"});
    DatabaseView view(session_);
    standin::ClearCallLog();
    EXPECT_EQ(view.ErrorMessage(4112), L"second");
    EXPECT_EQ(standin::CallsOf("MsiDatabaseOpenViewW"),
              (Calls{"MsiDatabaseOpenViewW SELECT * FROM `Error` WHERE Error = 4112"}));
    EXPECT_EQ(view.ErrorMessage(1), L"");
}

}  // namespace
}  // namespace morvane
