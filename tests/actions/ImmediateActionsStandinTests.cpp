// OnMorvaneInstall and TestMorvaneDataReader over the stand-in installer: the
// ActionData they build, the three properties and actions in their order, and
// the failure of each installer call on the way.
#include "FileSet.h"
#include "actiondata/ActionDataFormat.h"
#include "actions/ImmediateActions.h"

#include "TestSession.h"
#include "standin/Faults.h"
#include "standin/MsiConditionsControl.h"
#include "standin/MsiControl.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace morvane {
namespace {

using standin::MsiCell;
using test::Narrow;

const std::wstring F(1, kFieldSeparator);
const std::wstring R(1, kRowSeparator);
const std::wstring S(1, kSectionSeparator);

const wchar_t* const kActions[] = {L"QX_MorvaneRollback", L"QX_MorvaneCommit", L"QX_MorvaneConfig"};

// The names of the scheduled actions, and what each captured.
std::vector<std::string> NamesOf(const std::vector<standin::ScheduledAction>& script) {
    std::vector<std::string> names;
    for (const auto& action : script) names.push_back(Narrow(action.name));
    return names;
}

class ImmediateActions : public ::testing::Test {
  protected:
    void TearDown() override { EXPECT_EQ(standin::OpenHandleCount(), 0u) << "a handle leaked"; }

    // A product with one file set SET1 whose directory resolves to P and one
    // rule for it.
    static MSIHANDLE SingleSetProduct() {
        const MSIHANDLE session = standin::CreateSession();
        standin::SetSessionProperty(session, L"ProductCode", L"{product code}");
        standin::SetSessionProperty(session, L"APPDIR", L"P");
        standin::SetComponentState(session, L"Comp1", INSTALLSTATE_ABSENT, INSTALLSTATE_LOCAL);
        test::CreateSetTable(session, L"s72");
        standin::InsertRow(
            session, L"QX_MorvaneSet",
            {L"SET1", L"Comp1", L"*.ini", MsiCell::Null(), L"APPDIR", SetOption::ApplyOnInstall});
        test::CreateRuleTable(session);
        standin::InsertRow(session, L"QX_Morvane", {L"SET1", 1, L"old", L"new", 0, 0});
        return session;
    }

    static std::wstring EmptyProperties(const std::wstring& productCode) {
        return L"ProductCode" + F + productCode + R + L"RollbackDisabled" + F + R +
               L"QX_TEST_MORVANE_FILE_NAME" + F + R + L"QX_TEST_MORVANE_DIRECTORY" + F;
    }
};

TEST_F(ImmediateActions, SchedulesTheThreeActionsWithTheWholeActionData) {
    const MSIHANDLE session = SingleSetProduct();
    ASSERT_EQ(OnMorvaneInstall(session), 0u);
    const std::wstring expected = L"ProductCode" + F + L"{product code}" + R + L"RollbackDisabled" +
                                  F + R + L"QX_TEST_MORVANE_FILE_NAME" + F + R +
                                  L"QX_TEST_MORVANE_DIRECTORY" + F + S + L"SET1" + F + L"Comp1" +
                                  F + L"*.ini" + F + F + L"P" + F + L"1" + S + L"SET1" + F +
                                  L"old" + F + L"new" + F + L"0" + F + L"1" + F + L"0";
    const auto script = standin::ScriptOf(session);
    ASSERT_EQ(NamesOf(script), (std::vector<std::string>{"QX_MorvaneRollback", "QX_MorvaneCommit",
                                                         "QX_MorvaneConfig"}));
    for (const auto& action : script) {
        EXPECT_EQ(Narrow(action.customActionData), Narrow(expected)) << Narrow(action.name);
    }
    // The hand-off leaves the three properties empty again.
    for (const wchar_t* name : kActions) {
        EXPECT_FALSE(standin::HasSessionProperty(session, name)) << Narrow(name);
        EXPECT_EQ(test::PropertyOf(session, name), L"") << Narrow(name);
    }
}

TEST_F(ImmediateActions, PackageWithoutTheTablesStillSchedulesEverything) {
    const MSIHANDLE session = standin::CreateSession();
    standin::SetSessionProperty(session, L"ProductCode", L"{P}");
    standin::SetSessionProperty(session, L"RollbackDisabled", L"1");
    ASSERT_EQ(OnMorvaneInstall(session), 0u);
    const auto script = standin::ScriptOf(session);
    ASSERT_EQ(script.size(), 3u);
    const std::wstring expected = L"ProductCode" + F + L"{P}" + R + L"RollbackDisabled" + F + L"1" +
                                  R + L"QX_TEST_MORVANE_FILE_NAME" + F + R +
                                  L"QX_TEST_MORVANE_DIRECTORY" + F + S + S;
    for (const auto& action : script) {
        EXPECT_EQ(Narrow(action.customActionData), Narrow(expected)) << Narrow(action.name);
    }
}

TEST_F(ImmediateActions, StopsAtTheFirstFailedStep) {
    struct Case {
        const char* name;
        const char* failing;  // armed with FailCall
        int nth;
        std::vector<std::string> scheduled;
        // The property of the failed name, left holding the data (or not set).
        const wchar_t* leftSet;
    } const cases[] = {
        {"setting the rollback property", "MsiSetPropertyW:QX_MorvaneRollback", 1, {}, nullptr},
        {"scheduling the rollback action",
         "MsiDoActionW:QX_MorvaneRollback",
         1,
         {},
         L"QX_MorvaneRollback"},
        {"setting the commit property",
         "MsiSetPropertyW:QX_MorvaneCommit",
         1,
         {"QX_MorvaneRollback"},
         nullptr},
        {"scheduling the commit action",
         "MsiDoActionW:QX_MorvaneCommit",
         1,
         {"QX_MorvaneRollback"},
         L"QX_MorvaneCommit"},
        {"clearing the commit property",
         "MsiSetPropertyW:QX_MorvaneCommit",
         2,
         {"QX_MorvaneRollback", "QX_MorvaneCommit"},
         L"QX_MorvaneCommit"},
        {"scheduling the config action",
         "MsiDoActionW:QX_MorvaneConfig",
         1,
         {"QX_MorvaneRollback", "QX_MorvaneCommit"},
         L"QX_MorvaneConfig"},
        {"clearing the config property",
         "MsiSetPropertyW:QX_MorvaneConfig",
         2,
         {"QX_MorvaneRollback", "QX_MorvaneCommit", "QX_MorvaneConfig"},
         L"QX_MorvaneConfig"},
    };
    for (const Case& c : cases) {
        standin::ResetAll();
        const MSIHANDLE session = SingleSetProduct();
        standin::FailCall(c.failing, c.nth);
        EXPECT_EQ(OnMorvaneInstall(session), 1603u) << "case: " << c.name;
        EXPECT_EQ(NamesOf(standin::ScriptOf(session)), c.scheduled) << "case: " << c.name;
        for (const wchar_t* name : kActions) {
            const bool expectSet = c.leftSet != nullptr && std::wstring(name) == c.leftSet;
            EXPECT_EQ(standin::HasSessionProperty(session, name), expectSet)
                << "case: " << c.name << ", property " << Narrow(name);
        }
        // Nothing is attempted after the failure.
        const std::vector<std::string> setCalls = standin::CallsOf("MsiSetPropertyW");
        const std::string last = setCalls.empty() ? "" : setCalls.back();
        const std::string failedName =
            std::string(c.failing).substr(std::string(c.failing).find(':') + 1);
        EXPECT_EQ(last, "MsiSetPropertyW " + failedName) << "case: " << c.name;
        EXPECT_EQ(standin::OpenHandleCount(), 0u) << "case: " << c.name;
    }
}

TEST_F(ImmediateActions, TestDataReaderWritesEveryFileSetInstallOnlyThoseBeingInstalled) {
    const test::PackageSession session = test::OpenTestSession();
    ASSERT_EQ(TestMorvaneDataReader(session.Get()), 0u);
    const std::wstring unfiltered = test::PropertyOf(session.Get(), L"CustomActionData");
    ASSERT_EQ(OnMorvaneInstall(session.Get()), 0u);
    const auto script = standin::ScriptOf(session.Get());
    ASSERT_EQ(script.size(), 3u);
    const std::wstring filtered = script[0].customActionData;

    const auto sections = [](const std::wstring& text) {
        std::vector<std::wstring> parts;
        std::size_t start = 0;
        for (std::size_t i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == kSectionSeparator) {
                parts.push_back(text.substr(start, i - start));
                start = i + 1;
            }
        }
        return parts;
    };
    const auto all = sections(unfiltered);
    const auto kept = sections(filtered);
    ASSERT_EQ(all.size(), 3u);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(Narrow(kept[0]), Narrow(all[0]));
    EXPECT_EQ(std::count(all[1].begin(), all[1].end(), kRowSeparator), 2) << "three file sets";
    EXPECT_EQ(kept[1].compare(0, 5, L"SET1" + F), 0) << Narrow(kept[1]);
    EXPECT_EQ(kept[1].find(kRowSeparator), std::wstring::npos) << "only SET1";
    EXPECT_EQ(Narrow(kept[2]), Narrow(all[2])) << "the rules are the same";
}

TEST_F(ImmediateActions, TestDataReaderSucceedsWhateverHappens) {
    const MSIHANDLE session = SingleSetProduct();
    standin::FailCall("MsiSetPropertyW:CustomActionData");
    EXPECT_EQ(TestMorvaneDataReader(session), 0u);
    EXPECT_FALSE(standin::HasSessionProperty(session, L"CustomActionData"));
    EXPECT_EQ(TestMorvaneDataReader(0), 0u);
}

TEST_F(ImmediateActions, UnreadableInputsGiveEmptyTextsNotFailure) {
    const MSIHANDLE session = SingleSetProduct();
    // No database, no properties, nothing formatted: still three actions.
    standin::FailCall("MsiGetActiveDatabase", 1, -1);
    standin::FailCall("MsiGetPropertyW", 1, -1);
    ASSERT_EQ(OnMorvaneInstall(session), 0u);
    const auto script = standin::ScriptOf(session);
    ASSERT_EQ(script.size(), 3u);
    EXPECT_EQ(Narrow(script[2].customActionData), Narrow(EmptyProperties(L"") + S + S));
}

TEST_F(ImmediateActions, InvalidHandleFails) { EXPECT_EQ(OnMorvaneInstall(0), 1603u); }

}  // namespace
}  // namespace morvane
