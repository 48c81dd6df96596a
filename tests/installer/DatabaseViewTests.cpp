// DatabaseView over the test package's database: the real installer under
// Wine, the stand-in natively.
#include <gtest/gtest.h>

#include "support/TestPackage.h"
#include "installer/DatabaseView.h"
#include "support/TestFiles.h"

#include <string>
#include <vector>

namespace morvane {
namespace {

using test::Narrow;
using Texts = std::vector<std::wstring>;

// The values of `column` in every row, in order.
Texts ColumnOf(const DatabaseView& view, const std::wstring& column) {
    Texts values;
    for (const TableRow& row : view.Rows()) values.push_back(DatabaseView::FieldOf(row, column));
    return values;
}

const TableRow* RowWithKey(const DatabaseView& view, const std::wstring& key) {
    for (const TableRow& row : view.Rows()) {
        if (DatabaseView::FieldOf(row, L"Key") == key) return &row;
    }
    return nullptr;
}

TEST(DatabaseViewSelect, BuildsTheQueryText) {
    const wchar_t* const none[] = {nullptr};
    const wchar_t* const one[] = {L"Order", nullptr};
    const wchar_t* const two[] = {L"A", L"B", nullptr};
    const struct {
        const char* name;
        const wchar_t* table;
        const wchar_t* const* orderBy;
        const wchar_t* where;
        std::wstring select;
    } cases[] = {
        {"table only", L"QX_MorvaneSet", nullptr, nullptr, L"SELECT * FROM `QX_MorvaneSet`"},
        {"one order column", L"QX_Morvane", one, nullptr,
         L"SELECT * FROM `QX_Morvane` ORDER BY `Order`"},
        {"two order columns, no space", L"T", two, nullptr, L"SELECT * FROM `T` ORDER BY `A`,`B`"},
        {"order list starting with null adds nothing", L"T", none, nullptr, L"SELECT * FROM `T`"},
        {"where text as given", L"Error", nullptr, L"Error = 4112",
         L"SELECT * FROM `Error` WHERE Error = 4112"},
        {"where before order", L"T", one, L"A = 1",
         L"SELECT * FROM `T` WHERE A = 1 ORDER BY `Order`"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DatabaseView::BuildSelect(c.table, c.orderBy, c.where), c.select)
            << "case: " << c.name;
    }
}

class DatabaseViewOnPackage : public ::testing::Test {
  protected:
    void TearDown() override {
        session_.Close();
        EXPECT_EQ(test::LeakedHandles(), 0u) << "a handle leaked";
    }
    test::PackageSession session_{test::ThisFolderPackage()};
};

TEST_F(DatabaseViewOnPackage, ReadsColumnsAndEveryKindOfValue) {
    DatabaseView view(session_.Get());
    ASSERT_TRUE(view.Query(L"QX_Types"));
    EXPECT_TRUE(view.IsUsable());
    EXPECT_EQ(view.TableName(), L"QX_Types");
    EXPECT_EQ(view.ColumnNames(), (Texts{L"Key", L"Num", L"Text", L"Loc", L"Data"}));
    EXPECT_EQ(view.ColumnKinds(), (std::vector<wchar_t>{L's', L'i', L's', L'l', L'v'}));
    ASSERT_EQ(view.Rows().size(), 3u);
    // Without ORDER BY the rows come in table order, which is not key order.
    EXPECT_EQ(ColumnOf(view, L"Key"), (Texts{L"b", L"a", L"c"}));

    const struct {
        const char* name;
        std::wstring key;
        TableRow row;
    } cases[] = {
        {"values of every kind, a negative integer",
         L"a",
         {{L"Key", L"a"},
          {L"Num", L"-5"},
          {L"Text", L"hello"},
          {L"Loc", L"loc"},
          {L"Data", L"{Binary Data}"}}},
        {"null integer and strings are empty, a null stream still shows",
         L"b",
         {{L"Key", L"b"},
          {L"Num", L""},
          {L"Text", L""},
          {L"Loc", L""},
          {L"Data", L"{Binary Data}"}}},
        {"an empty stream",
         L"c",
         {{L"Key", L"c"},
          {L"Num", L"7"},
          {L"Text", L"x"},
          {L"Loc", L""},
          {L"Data", L"{Binary Data}"}}},
    };
    for (const auto& c : cases) {
        const TableRow* row = RowWithKey(view, c.key);
        ASSERT_NE(row, nullptr) << "case: " << c.name;
        EXPECT_EQ(*row, c.row) << "case: " << c.name;
    }
}

TEST_F(DatabaseViewOnPackage, FieldOfComparesNamesCaseSensitively) {
    DatabaseView view(session_.Get());
    ASSERT_TRUE(view.Query(L"QX_Types"));
    const TableRow& row = view.Rows().front();
    EXPECT_FALSE(DatabaseView::FieldOf(row, L"Key").empty());
    EXPECT_EQ(DatabaseView::FieldOf(row, L"key"), L"");
    EXPECT_EQ(DatabaseView::FieldOf(row, L"KEY"), L"");
    EXPECT_EQ(&DatabaseView::FieldOf(row, L"key"), &DatabaseView::FieldOf(TableRow(), L"Key"));
}

TEST_F(DatabaseViewOnPackage, MissingTableGivesNothing) {
    DatabaseView view(session_.Get());
    EXPECT_FALSE(view.Query(L"QX_Missing"));
    EXPECT_FALSE(view.IsUsable());
    EXPECT_TRUE(view.ColumnNames().empty());
    EXPECT_TRUE(view.ColumnKinds().empty());
    EXPECT_TRUE(view.Rows().empty());
}

TEST_F(DatabaseViewOnPackage, SecondQueryReplacesTheFirst) {
    DatabaseView view(session_.Get());
    ASSERT_TRUE(view.Query(L"QX_Types"));
    ASSERT_TRUE(view.Query(L"QX_Order"));
    EXPECT_EQ(view.TableName(), L"QX_Order");
    EXPECT_EQ(view.ColumnNames(), (Texts{L"Name", L"Order", L"Group"}));
    EXPECT_EQ(view.ColumnKinds(), (std::vector<wchar_t>{L's', L'i', L'i'}));
    ASSERT_EQ(view.Rows().size(), 3u);
    for (const TableRow& row : view.Rows()) EXPECT_EQ(row.size(), 3u);

    // A failing query after a good one leaves nothing of the good one.
    EXPECT_FALSE(view.Query(L"QX_Missing"));
    EXPECT_TRUE(view.Rows().empty());
    EXPECT_TRUE(view.ColumnNames().empty());
    // And the view recovers on the next query.
    EXPECT_TRUE(view.Query(L"QX_Order"));
    EXPECT_TRUE(view.IsUsable());
}

TEST_F(DatabaseViewOnPackage, OrderBy) {
    const wchar_t* const none[] = {nullptr};
    const wchar_t* const byOrder[] = {L"Order", nullptr};
    const wchar_t* const byGroupThenOrder[] = {L"Group", L"Order", nullptr};
    const struct {
        const char* name;
        const wchar_t* const* orderBy;
        Texts names;
    } cases[] = {
        {"one column", byOrder, {L"r2", L"r3", L"r1"}},
#ifdef _WIN32
        // Wine 8 sorts by the first ORDER BY column only and keeps ties in
        // table order; Windows sorts by every column in turn.
        {"two columns", byGroupThenOrder, {L"r1", L"r3", L"r2"}},
#else
        {"two columns", byGroupThenOrder, {L"r3", L"r1", L"r2"}},
#endif
    };
    DatabaseView view(session_.Get());
    for (const auto& c : cases) {
        ASSERT_TRUE(view.Query(L"QX_Order", c.orderBy)) << "case: " << c.name;
        EXPECT_EQ(ColumnOf(view, L"Name"), c.names) << "case: " << c.name;
    }
    EXPECT_TRUE(view.Query(L"QX_Order", none));
    EXPECT_EQ(view.Rows().size(), 3u);

    // Strings sort in the order the database first took them in, not
    // alphabetically; null sorts first.
    const wchar_t* const byKey[] = {L"Key", nullptr};
    const wchar_t* const byNum[] = {L"Num", nullptr};
    ASSERT_TRUE(view.Query(L"QX_Types", byKey));
    EXPECT_EQ(ColumnOf(view, L"Key"), (Texts{L"b", L"a", L"c"}));
    ASSERT_TRUE(view.Query(L"QX_Types", byNum));
    EXPECT_EQ(ColumnOf(view, L"Key"), (Texts{L"b", L"a", L"c"}));
}

TEST_F(DatabaseViewOnPackage, WhereTexts) {
    const struct {
        const char* name;
        const wchar_t* where;
        Texts keys;
    } cases[] = {
        {"negative integer", L"`Num` = -5", {L"a"}},
        {"string literal", L"Text = 'hello'", {L"a"}},
        {"two conditions", L"Num = 7 AND `Key` = 'c'", {L"c"}},
        {"no match", L"Num = 8", {}},
        {"Key is a reserved word", L"Key = 'c'", {}},
    };
    DatabaseView view(session_.Get());
    for (const auto& c : cases) {
        EXPECT_EQ(view.Query(L"QX_Types", nullptr, c.where), !c.keys.empty()) << "case: " << c.name;
        EXPECT_EQ(ColumnOf(view, L"Key"), c.keys) << "case: " << c.name;
    }
}

TEST_F(DatabaseViewOnPackage, ErrorMessage) {
    DatabaseView view(session_.Get());
    EXPECT_EQ(view.ErrorMessage(4112), L"Cannot update the file [2].");
    EXPECT_EQ(view.ErrorMessage(4116), L"Cannot back up the file [2].");
    EXPECT_EQ(view.ErrorMessage(4158), L"");
    EXPECT_EQ(view.ErrorMessage(-1), L"");
}

TEST_F(DatabaseViewOnPackage, ViewOnADatabaseHandleLeavesItOpen) {
    test::PackageDatabase database(test::ThisFolderPackage());
    {
        DatabaseView view(database.Get());
        EXPECT_TRUE(view.Query(L"QX_Order"));
        EXPECT_EQ(view.ErrorMessage(4112), L"Cannot update the file [2].");
    }
    EXPECT_NE(MsiGetDatabaseState(database.Get()), MSIDBSTATE_ERROR);
    DatabaseView again(database.Get());
    EXPECT_TRUE(again.Query(L"QX_Types"));
}

TEST_F(DatabaseViewOnPackage, ViewWithoutDatabaseFindsNothing) {
    DatabaseView view(0);
    EXPECT_FALSE(view.IsUsable());
    EXPECT_FALSE(view.Query(L"QX_Types"));
    EXPECT_EQ(view.ErrorMessage(4112), L"");
}

}  // namespace
}  // namespace morvane
