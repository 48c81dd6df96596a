// The table serializer and TestMorvaneDataReader over the test package: the
// stand-in session in the native build, the real package opened with
// MsiOpenPackageW under Wine. Both must give the same text.
#include "actiondata/ActionDataFormat.h"
#include "actiondata/TableSerializer.h"
#include "actions/ImmediateActions.h"
#include "actions/KeepRowForComponentState.h"
#include "installer/DatabaseView.h"

#include "TestSession.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

using test::Narrow;

const std::wstring F(1, kFieldSeparator);
const std::wstring R(1, kRowSeparator);
const std::wstring S(1, kSectionSeparator);

class TableSerializer : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(session_.Get(), 0u) << "the test package cannot be opened";
        installDir_ = test::PropertyOf(session_.Get(), L"INSTALLDIR");
        confDir_ = test::PropertyOf(session_.Get(), L"CONFDIR");
        ASSERT_FALSE(installDir_.empty());
        ASSERT_FALSE(confDir_.empty());
    }

    MSIHANDLE Session() const { return session_.Get(); }

    std::wstring Properties() const {
        return L"ProductCode" + F + test::kProductCode + R + L"RollbackDisabled" + F + R +
               L"QX_TEST_MORVANE_FILE_NAME" + F + R + L"QX_TEST_MORVANE_DIRECTORY" + F;
    }
    std::wstring Set1() const {
        return L"SET1" + F + L"Comp1" + F + L"*.ini" + F + F + installDir_ + F + L"1";
    }
    // FileName has no format flag: "[TXT]" stays as it is.
    std::wstring Set2() const {
        return L"SET2" + F + L"Comp2" + F + L"[TXT].txt" + F + L"*.bak" + F + confDir_ + F + L"3";
    }
    // A Directory that names no property resolves to empty text.
    std::wstring Set3() const { return L"SET3" + F + L"Nope" + F + L"a.txt" + F + F + F + L"0"; }
    // In ascending Order, patterns formatted, a null ReplacePattern or
    // FileEncoding empty; the
    // fields in the order of the descriptor, not of the table's columns.
    std::wstring Rules() const {
        return L"SET2" + F + L"gone" + F + F + L"1" + F + L"-5" + F + L"2" + R +  //
               L"SET1" + F + L"old" + F + L"x[y" + F + L"0" + F + L"1" + F + L"0" + R + L"SET1" +
               F + L"beta" + F + L"new" + F + L"0" + F + L"2" + F;
    }

    test::PackageSession session_ = test::OpenTestSession();
    std::wstring installDir_;
    std::wstring confDir_;
};

TEST_F(TableSerializer, PropertiesSectionHasEveryNameInOrder) {
    std::wstring empty;
    SerializeProperties(Session(), empty);
    EXPECT_EQ(Narrow(empty), Narrow(Properties()));

    std::wstring before = L"x";
    SerializeProperties(Session(), before);
    EXPECT_EQ(Narrow(before), Narrow(L"x" + S + Properties()));
}

TEST_F(TableSerializer, WritesBothTablesWithoutFilter) {
    DatabaseView view(Session());
    EXPECT_EQ(Narrow(SerializeTables(view, Session())),
              Narrow(Set1() + R + Set2() + R + Set3() + S + Rules()));
}

TEST_F(TableSerializer, InstallFilterKeepsTheFileSetsOfComponentsBeingInstalled) {
    // Comp1 is being installed (SET1, ApplyOnInstall); Comp2 has no action and
    // Nope does not exist.
    DatabaseView view(Session());
    EXPECT_EQ(Narrow(SerializeTables(view, Session(), KeepRowForComponentState)),
              Narrow(Set1() + S + Rules()));
}

TEST_F(TableSerializer, FilterSeesEachRowAsFetched) {
    std::vector<std::pair<std::wstring, TableRow>> seen;
    const RowFilter record = [&](const std::wstring& table, MSIHANDLE install,
                                 const TableRow& row) {
        EXPECT_EQ(install, Session());
        seen.emplace_back(table, row);
        return DatabaseView::FieldOf(row, L"Key") != L"SET2";
    };
    DatabaseView view(Session());
    EXPECT_EQ(Narrow(SerializeTables(view, Session(), record)),
              Narrow(Set1() + R + Set3() + S + Rules()));
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(Narrow(seen[0].first), "QX_MorvaneSet");
    EXPECT_EQ(Narrow(DatabaseView::FieldOf(seen[0].second, L"Directory")), "INSTALLDIR");
    EXPECT_EQ(Narrow(seen[3].first), "QX_Morvane");
    EXPECT_EQ(Narrow(DatabaseView::FieldOf(seen[5].second, L"FindPattern")), "[QX_TEST_WORD]");
}

TEST_F(TableSerializer, ConditionAndComponentColumnsDecideOverRows) {
    const ColumnDescriptor columns[] = {
        {L"Key", false, false}, {L"Value", false, false}, {nullptr, false, false}};
    const wchar_t* const noOrder[] = {nullptr};
    const TableDescriptor byCondition[] = {
        {L"QX_CondTest", columns, noOrder, L"Condition", nullptr, nullptr, false},
        {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false}};
    const TableDescriptor byComponent[] = {
        {L"QX_CondTest", columns, noOrder, nullptr, L"Component", nullptr, false},
        {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false}};
    DatabaseView view(Session());
    // Only a true condition keeps a row: not a false, an empty or a malformed
    // one.
    EXPECT_EQ(Narrow(SerializeTables(byCondition, view, Session())),
              Narrow(L"R1" + F + L"kept" + R + L"R5" + F + L"component without action" + R + L"R6" +
                     F + L"unknown component"));
    // Comp1 goes from absent to local; Comp2 has no action (states differ);
    // for a component the package lacks both states are null, hence equal.
    EXPECT_EQ(Narrow(SerializeTables(byComponent, view, Session())),
              Narrow(L"R1" + F + L"kept" + R + L"R2" + F + L"false condition" + R + L"R3" + F +
                     L"empty condition" + R + L"R4" + F + L"bad condition" + R + L"R6" + F +
                     L"unknown component"));
}

TEST_F(TableSerializer, TestMorvaneDataReaderStoresEveryRowInCustomActionData) {
    EXPECT_EQ(TestMorvaneDataReader(Session()), 0u);
    EXPECT_EQ(Narrow(test::PropertyOf(Session(), L"CustomActionData")),
              Narrow(Properties() + S + Set1() + R + Set2() + R + Set3() + S + Rules()));
}

}  // namespace
}  // namespace morvane
