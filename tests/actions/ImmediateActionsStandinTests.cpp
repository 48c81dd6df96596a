// OnMorvaneInstall and TestMorvaneDataReader over the stand-in installer: the
// ActionData they build, the three properties and actions in their order, and
// the failure of each installer call on the way.
#include "actiondata/ActionDataFormat.h"
#include "actions/ImmediateActions.h"
#include "model/FileSet.h"
#include "model/UpdateRule.h"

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

// One-character strings built from the format's separators. Being std::wstring, they let the
// expected texts below be joined with +, which two bare literals would not allow.
const std::wstring F(1, kFieldSeparator);
const std::wstring R(1, kRowSeparator);
const std::wstring S(1, kSectionSeparator);

// These names serve twice: as the deferred actions and as the properties that carry their data,
// because Windows Installer hands a deferred action the value of the property with its own name.
// The order is the scheduling order, with rollback ahead of the config action it has to undo.
const wchar_t* const kActions[] = {L"QX_MorvaneRollback", L"QX_MorvaneCommit", L"QX_MorvaneConfig"};

// The names of the scheduled actions, and what each captured.
std::vector<std::string> NamesOf(const std::vector<standin::ScheduledAction>& script) {
    // Only the names are kept, in script order; tests that care about the captured data compare it
    // separately.
    std::vector<std::string> names;
    for (const auto& action : script) names.push_back(Narrow(action.name));
    return names;
}

// Fixture for the immediate exports. After each test no handle may remain open. The tests never
// close the sessions they get from CreateSession, so the count must leave those out and show what
// the code under test opened and did not close.
class ImmediateActions : public ::testing::Test {
  protected:
    void TearDown() override { EXPECT_EQ(standin::OpenHandleCount(), 0u) << "a handle leaked"; }

    // A product with one file set SET1 whose directory resolves to P and one
    // rule for it.
    static MSIHANDLE SingleSetProduct() {
        const MSIHANDLE session = standin::CreateSession();
        standin::SetSessionProperty(session, L"ProductCode", L"{product code}");
        standin::SetSessionProperty(session, L"APPDIR", L"P");
        // Absent now and local after the install means the component is being installed, which is
        // what lets SET1 through the filter of OnMorvaneInstall.
        standin::SetComponentState(session, L"Comp1", INSTALLSTATE_ABSENT, INSTALLSTATE_LOCAL);
        test::CreateSetTable(session, L"s72");
        // The Null cell is written as an empty field, which is why the expected text has two field
        // separators in a row after *.ini.
        standin::InsertRow(
            session, L"QX_MorvaneSet",
            {L"SET1", L"Comp1", L"*.ini", MsiCell::Null(), L"APPDIR", SetOption::ApplyOnInstall});
        test::CreateRuleTable(session);
        // The fields are written in another order than the cells: this row becomes SET1, old, new,
        // 0, 1, 0, so the second cell, 1, ends up fifth.
        standin::InsertRow(session, L"QX_Morvane", {L"SET1", 1, L"old", L"new", 0, 0});
        return session;
    }

    // The first section when every value but the product code is empty. Names are written even
    // without a value, and the separator stands between rows, not after the last one.
    static std::wstring EmptyProperties(const std::wstring& productCode) {
        return L"ProductCode" + F + productCode + R + L"RollbackDisabled" + F + R +
               L"QX_TEST_MORVANE_FILE_NAME" + F + R + L"QX_TEST_MORVANE_DIRECTORY" + F;
    }
};

TEST_F(ImmediateActions, SchedulesTheThreeActionsWithTheWholeActionData) {
    const MSIHANDLE session = SingleSetProduct();
    ASSERT_EQ(OnMorvaneInstall(session), 0u);
    // Three sections joined by S: the four properties as name and value rows, then the one file
    // set, then the one rule. A section with a single row holds no row separator.
    const std::wstring expected = L"ProductCode" + F + L"{product code}" + R + L"RollbackDisabled" +
                                  F + R + L"QX_TEST_MORVANE_FILE_NAME" + F + R +
                                  L"QX_TEST_MORVANE_DIRECTORY" + F + S + L"SET1" + F + L"Comp1" +
                                  F + L"*.ini" + F + F + L"P" + F + L"1" + S + L"SET1" + F +
                                  L"old" + F + L"new" + F + L"0" + F + L"1" + F + L"0";
    const auto script = standin::ScriptOf(session);
    ASSERT_EQ(NamesOf(script), (std::vector<std::string>{"QX_MorvaneRollback", "QX_MorvaneCommit",
                                                         "QX_MorvaneConfig"}));
    // Each action captures the full text, not a part meant for it alone.
    for (const auto& action : script) {
        EXPECT_EQ(Narrow(action.customActionData), Narrow(expected)) << Narrow(action.name);
    }
    // The hand-off leaves the three properties empty again.
    for (const wchar_t* name : kActions) {
        // Clearing has to remove the property altogether, so its absence is checked as well as its
        // empty value.
        EXPECT_FALSE(standin::HasSessionProperty(session, name)) << Narrow(name);
        EXPECT_EQ(test::PropertyOf(session, name), L"") << Narrow(name);
    }
}

// A package without either table is not an error. The data then ends in two section separators
// with nothing after them, so a reader still finds three sections, the last two empty.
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

// For each action the code sets the property, schedules the action, then clears the property. The
// cases break this chain at different points and check that the result is 1603, that actions
// scheduled earlier stay in the script, and that no later step runs.
TEST_F(ImmediateActions, StopsAtTheFirstFailedStep) {
    struct Case {
        const char* name;
        const char* failing;  // armed with FailCall
        // Which matching call fails, counted from 1. For a property, call 1 stores the data and
        // call 2 clears it again.
        int nth;
        // The script as it stands at the failure. When clearing fails, the action itself has
        // already been scheduled, so its name is in the list.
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
        // The reset comes before the session is built, so that each case starts with its own
        // session, armed failure and call record.
        standin::ResetAll();
        const MSIHANDLE session = SingleSetProduct();
        standin::FailCall(c.failing, c.nth);
        EXPECT_EQ(OnMorvaneInstall(session), 1603u) << "case: " << c.name;
        EXPECT_EQ(NamesOf(standin::ScriptOf(session)), c.scheduled) << "case: " << c.name;
        for (const wchar_t* name : kActions) {
            // The nullptr test must come first, since comparing a std::wstring with a null pointer
            // is undefined. Building a std::wstring makes this a comparison of text, not of
            // addresses. If clearing the commit property fails, only that property is still set:
            // rollback's was cleared and config's never reached.
            const bool expectSet = c.leftSet != nullptr && std::wstring(name) == c.leftSet;
            EXPECT_EQ(standin::HasSessionProperty(session, name), expectSet)
                << "case: " << c.name << ", property " << Narrow(name);
        }
        // Nothing is attempted after the failure.
        const std::vector<std::string> setCalls = standin::CallsOf("MsiSetPropertyW");
        // A failed call is recorded too. So whether the set, the scheduling or the clearing
        // failed, the last property written must be the one of the failing action; a later name
        // would mean that the code went on.
        const std::string last = setCalls.empty() ? "" : setCalls.back();
        // Takes the part after the colon: "MsiDoActionW:QX_MorvaneCommit" gives
        // "QX_MorvaneCommit". Every case has a colon.
        const std::string failedName =
            std::string(c.failing).substr(std::string(c.failing).find(':') + 1);
        EXPECT_EQ(last, "MsiSetPropertyW " + failedName) << "case: " << c.name;
        EXPECT_EQ(standin::OpenHandleCount(), 0u) << "case: " << c.name;
    }
}

// Runs both exports on one session and compares their texts. The reader writes all file sets
// whatever their component state, while the install writes only those whose component is being
// installed.
TEST_F(ImmediateActions, TestDataReaderWritesEveryFileSetInstallOnlyThoseBeingInstalled) {
    const test::PackageSession session = test::OpenTestSession();
    ASSERT_EQ(TestMorvaneDataReader(session.Get()), 0u);
    const std::wstring unfiltered = test::PropertyOf(session.Get(), L"CustomActionData");
    ASSERT_EQ(OnMorvaneInstall(session.Get()), 0u);
    const auto script = standin::ScriptOf(session.Get());
    ASSERT_EQ(script.size(), 3u);
    // Any of the three entries would do, as all of them capture the same text.
    const std::wstring filtered = script[0].customActionData;

    // Splits at the section separator and keeps empty parts. The loop runs one step past the last
    // character so that the final section is added as well; a text ending in two separators
    // therefore yields two empty parts at the end.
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
    // Separators stand between rows, so two of them mean three rows.
    EXPECT_EQ(std::count(all[1].begin(), all[1].end(), kRowSeparator), 2) << "three file sets";
    // Five characters are compared, the key and its field separator, so a longer key such as SET10
    // would not pass for SET1.
    EXPECT_EQ(kept[1].compare(0, 5, L"SET1" + F), 0) << Narrow(kept[1]);
    EXPECT_EQ(kept[1].find(kRowSeparator), std::wstring::npos) << "only SET1";
    // The filter works on the file sets alone; the rule section is handed on whole.
    EXPECT_EQ(Narrow(kept[2]), Narrow(all[2])) << "the rules are the same";
}

// Unlike OnMorvaneInstall, this export returns 0 even when its data cannot be stored or the handle
// is 0. A caller has to look at CustomActionData to learn whether it worked.
TEST_F(ImmediateActions, TestDataReaderSucceedsWhateverHappens) {
    const MSIHANDLE session = SingleSetProduct();
    standin::FailCall("MsiSetPropertyW:CustomActionData");
    EXPECT_EQ(TestMorvaneDataReader(session), 0u);
    EXPECT_FALSE(standin::HasSessionProperty(session, L"CustomActionData"));
    EXPECT_EQ(TestMorvaneDataReader(0), 0u);
}

// An input that cannot be read counts as empty: without the database both tables are treated as
// missing, and each unreadable property gives an empty value. MsiHiddenProperties is left out of
// the list below on purpose, because failing to read that one does stop the install.
TEST_F(ImmediateActions, UnreadableInputsGiveEmptyTextsNotFailure) {
    const MSIHANDLE session = SingleSetProduct();
    // No database, none of the properties of the data, nothing formatted:
    // still three actions.
    standin::FailCall("MsiGetActiveDatabase", 1, -1);
    for (const char* name : {"ProductCode", "RollbackDisabled", "QX_TEST_MORVANE_FILE_NAME",
                             "QX_TEST_MORVANE_DIRECTORY", "APPDIR"}) {
        standin::FailCall(std::string("MsiGetPropertyW:") + name, 1, -1);
    }
    ASSERT_EQ(OnMorvaneInstall(session), 0u);
    const auto script = standin::ScriptOf(session);
    ASSERT_EQ(script.size(), 3u);
    // Even the product code is empty here, yet all four names and both section separators are
    // still written.
    EXPECT_EQ(Narrow(script[2].customActionData), Narrow(EmptyProperties(L"") + S + S));
}

// Every line of the installer's log that holds `secret`.
std::vector<std::string> LinesHolding(MSIHANDLE session, const std::wstring& secret) {
    // Looks for the value anywhere in a line, so it is also found inside a longer text such as a
    // property's new value or an action's data.
    std::vector<std::string> lines;
    for (const std::wstring& line : standin::InstallerLogOf(session)) {
        if (line.find(secret) != std::wstring::npos) lines.push_back(Narrow(line));
    }
    return lines;
}

// The kit's CustomAction rows with the given types of the three deferred
// actions.
void AddCustomActions(MSIHANDLE session, int config, int rollback, int commit) {
    // Windows Installer column types: s is a required string, S one that may be null, i2 a short
    // integer, and the number after s or S the maximum length.
    standin::CreateTable(
        session, L"CustomAction",
        {{L"Action", L"s72"}, {L"Type", L"i2"}, {L"Source", L"S72"}, {L"Target", L"S255"}});
    standin::InsertRow(session, L"CustomAction",
                       {L"QX_MorvaneInstall", 1, L"QX_MorvaneDll", L"OnMorvaneInstall"});
    standin::InsertRow(session, L"CustomAction",
                       {L"QX_MorvaneConfig", config, L"QX_MorvaneDll", L"OnMorvaneConfig"});
    standin::InsertRow(session, L"CustomAction",
                       {L"QX_MorvaneRollback", rollback, L"QX_MorvaneDll", L"OnMorvaneRollback"});
    standin::InsertRow(session, L"CustomAction",
                       {L"QX_MorvaneCommit", commit, L"QX_MorvaneDll", L"OnMorvaneCommit"});
}

// The data can reach the log in two places: when a property is set and when a deferred action is
// scheduled. MsiHiddenProperties covers the first and the hide flag in the action's type covers
// the second, so both are needed.
TEST_F(ImmediateActions, SecretFormattedIntoAPatternReachesTheDataButNotTheLog) {
    const std::wstring secret = L"S3ntinel-9f2c";
    struct Case {
        const char* name;
        int config, rollback, commit;
        // Without the hide flag the installer logs each deferred action's
        // data: the reason the kit's rows carry it.
        std::size_t linesWithSecret;
    } const cases[] = {
        {"the kit's types, data hidden", 11265, 11521, 11777, 0},
        {"older types still schedule everything", 3073, 3329, 3585, 3},
    };
    for (const Case& c : cases) {
        standin::ResetAll();
        const MSIHANDLE session = SingleSetProduct();
        standin::SetSessionProperty(session, L"DB_PASSWORD", secret);
        standin::SetSessionProperty(session, L"MsiHiddenProperties", L"DB_PASSWORD;OTHER");
        // The row needs an Order of its own, as SET1 with 1 is taken. Formatting replaces
        // [DB_PASSWORD] with the property's value, and that is how the secret gets into the data.
        standin::InsertRow(session, L"QX_Morvane",
                           {L"SET1", 2, L"password=.*", L"password=[DB_PASSWORD]",
                            RuleOption::RegularExpression, 0});
        // The rows must be there before the install runs, since scheduling is the moment when an
        // action's type decides what is logged.
        AddCustomActions(session, c.config, c.rollback, c.commit);

        ASSERT_EQ(OnMorvaneInstall(session), 0u) << "case: " << c.name;
        // The three names are added behind the package's own and stay listed after the data has
        // been cleared.
        EXPECT_EQ(test::PropertyOf(session, L"MsiHiddenProperties"),
                  L"DB_PASSWORD;OTHER;QX_MorvaneRollback;QX_MorvaneCommit;QX_MorvaneConfig")
            << "case: " << c.name;
        const auto script = standin::ScriptOf(session);
        ASSERT_EQ(script.size(), 3u) << "case: " << c.name;
        for (const auto& action : script) {
            // The actions need the real value, so hiding must not change the data in either case.
            EXPECT_NE(action.customActionData.find(L"password=" + secret), std::wstring::npos)
                << "case: " << c.name << ", " << Narrow(action.name);
        }
        const std::vector<std::string> leaks = LinesHolding(session, secret);
        EXPECT_EQ(leaks.size(), c.linesWithSecret) << "case: " << c.name;
        for (const std::string& line : leaks) {
            // rfind with position 0 matches only at the start of the line. It shows that the
            // remaining lines come from scheduling and not from setting the properties, which are
            // hidden in both cases.
            EXPECT_EQ(line.rfind("Executing op: CustomActionSchedule(", 0), 0u)
                << "case: " << c.name << ": " << line;
        }
    }
}

// The second pass makes extending the hidden list fail. The data must then not be stored at all,
// since setting the property would write it to the log; the export still returns 0.
TEST_F(ImmediateActions, TestDataReaderHidesItsDataToo) {
    const std::wstring secret = L"S3ntinel-9f2c";
    for (const bool hidingFails : {false, true}) {
        standin::ResetAll();
        const MSIHANDLE session = SingleSetProduct();
        standin::SetSessionProperty(session, L"DB_PASSWORD", secret);
        standin::SetSessionProperty(session, L"MsiHiddenProperties", L"DB_PASSWORD");
        standin::InsertRow(session, L"QX_Morvane",
                           {L"SET1", 2, L"password=.*", L"password=[DB_PASSWORD]",
                            RuleOption::RegularExpression, 0});
        if (hidingFails) standin::FailCall("MsiSetPropertyW:MsiHiddenProperties");
        EXPECT_EQ(TestMorvaneDataReader(session), 0u);
        const std::wstring data = test::PropertyOf(session, L"CustomActionData");
        if (hidingFails) {
            EXPECT_EQ(data, L"") << "not stored where the log would show it";
        } else {
            EXPECT_NE(data.find(L"password=" + secret), std::wstring::npos);
            // Only the property this export writes is added, not the three names used by the
            // install.
            EXPECT_EQ(test::PropertyOf(session, L"MsiHiddenProperties"),
                      L"DB_PASSWORD;CustomActionData");
        }
        EXPECT_EQ(LinesHolding(session, secret), std::vector<std::string>());
    }
}

// Missing names are appended in scheduling order and names already listed are not repeated. Names
// are compared whole, so QX_MorvaneConfigX does not stand for QX_MorvaneConfig, and a list ending
// in a semicolon gets no second one.
TEST_F(ImmediateActions, HiddenPropertiesKeepThePackagesNamesAndGainOurs) {
    const std::wstring ours = L"QX_MorvaneRollback;QX_MorvaneCommit;QX_MorvaneConfig";
    struct Case {
        const char* name;
        std::wstring before;
        std::wstring after;
    } const cases[] = {
        {"none listed", L"", ours},
        {"the package's names", L"A;B", L"A;B;" + ours},
        {"a trailing separator", L"A;", L"A;" + ours},
        {"one of ours listed already", L"QX_MorvaneCommit;A",
         L"QX_MorvaneCommit;A;QX_MorvaneRollback;QX_MorvaneConfig"},
        {"a name that only begins like ours", L"QX_MorvaneConfigX", L"QX_MorvaneConfigX;" + ours},
        {"all of ours", ours + L";A", ours + L";A"},
    };
    for (const Case& c : cases) {
        standin::ResetAll();
        const MSIHANDLE session = SingleSetProduct();
        standin::SetSessionProperty(session, L"MsiHiddenProperties", c.before);
        ASSERT_EQ(OnMorvaneInstall(session), 0u) << "case: " << c.name;
        EXPECT_EQ(Narrow(test::PropertyOf(session, L"MsiHiddenProperties")), Narrow(c.after))
            << "case: " << c.name;
        // The list changes before the first of the three properties is set.
        const std::vector<std::string> sets = standin::CallsOf("MsiSetPropertyW");
        // Guards the front() calls below, which are undefined on an empty vector.
        ASSERT_FALSE(sets.empty()) << "case: " << c.name;
        // With all three names listed already the list is not written again, so the first call
        // recorded is the one for the rollback property. Otherwise the list must come first,
        // because a property set before it is hidden would show its data in the log.
        if (c.before != c.after) {
            EXPECT_EQ(sets.front(), "MsiSetPropertyW MsiHiddenProperties") << "case: " << c.name;
        } else {
            EXPECT_EQ(sets.front(), "MsiSetPropertyW QX_MorvaneRollback") << "case: " << c.name;
        }
    }
}

// Here an unreadable property is an error, not an empty value: going on would either expose the
// data or replace the package's own names with a list that lacks them.
TEST_F(ImmediateActions, ListThatCannotBeReadOrWrittenFailsBeforeAnythingIsScheduled) {
    for (const char* failing :
         {"MsiGetPropertyW:MsiHiddenProperties", "MsiSetPropertyW:MsiHiddenProperties"}) {
        standin::ResetAll();
        const MSIHANDLE session = SingleSetProduct();
        standin::SetSessionProperty(session, L"MsiHiddenProperties", L"DB_PASSWORD");
        standin::FailCall(failing);
        EXPECT_EQ(OnMorvaneInstall(session), 1603u) << failing;
        EXPECT_TRUE(standin::ScriptOf(session).empty()) << failing;
        for (const wchar_t* name : kActions) {
            EXPECT_FALSE(standin::HasSessionProperty(session, name)) << failing;
        }
        EXPECT_EQ(test::PropertyOf(session, L"MsiHiddenProperties"), L"DB_PASSWORD") << failing;
    }
}

// A separator inside a value would shift the fields or rows that the deferred actions read back.
// The install therefore refuses such a value with error 4121, which says where it stands, and
// leaves the script empty.
TEST_F(ImmediateActions, ValueHoldingASeparatorIsReportedAndNothingIsScheduled) {
    const std::wstring secret = L"S3ntinel";
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture anything and receive the session
        // and the bad value as arguments.
        void (*arrange)(MSIHANDLE session, const std::wstring& bad);
        // The argument of error 4121.
        const wchar_t* where;
    } const cases[] = {
        {"a property of the first section",
         [](MSIHANDLE s, const std::wstring& bad) {
             standin::SetSessionProperty(s, L"QX_TEST_MORVANE_DIRECTORY", bad);
         },
         L"property QX_TEST_MORVANE_DIRECTORY"},
        {"a directory as resolved",
         [](MSIHANDLE s, const std::wstring& bad) {
             // The report names the table cell that refers to the directory, not the APPDIR
             // property that supplied the text.
             standin::SetSessionProperty(s, L"APPDIR", L"C:\\" + bad + L"\\");
         },
         L"table QX_MorvaneSet, row (SET1), column Directory"},
        {"a property formatted into a pattern",
         [](MSIHANDLE s, const std::wstring& bad) {
             // The stored pattern is harmless; the separator only appears once [DB_PASSWORD] is
             // formatted, so the check has to see the formatted text.
             standin::SetSessionProperty(s, L"DB_PASSWORD", bad);
             standin::InsertRow(
                 s, L"QX_Morvane",
                 {L"SET1", 7, L"pw=.*", L"pw=[DB_PASSWORD]", RuleOption::RegularExpression, 0});
         },
         L"table QX_Morvane, row (SET1, 7), column ReplacePattern"},
        {"a column as stored",
         [](MSIHANDLE s, const std::wstring& bad) {
             // Comp1 is being installed, so this row passes the filter. With a component that is
             // not, the row would be dropped without a report.
             standin::InsertRow(s, L"QX_MorvaneSet",
                                {L"SET2", L"Comp1", bad + L".ini", MsiCell::Null(), L"APPDIR",
                                 SetOption::ApplyOnInstall});
         },
         L"table QX_MorvaneSet, row (SET2), column FileName"},
        {"a NUL that formatting makes of [~]",
         [](MSIHANDLE s, const std::wstring&) {
             // Formatting turns [~] into a NUL character, so NUL is refused along with the three
             // separators. The bad value is not used here.
             standin::InsertRow(s, L"QX_Morvane", {L"SET1", 7, L"old[~]x", L"new", 0, 0});
         },
         L"table QX_Morvane, row (SET1, 7), column FindPattern"},
        {"a key, shown without its control character",
         [](MSIHANDLE s, const std::wstring&) {
             // The key is split into two literals because a hex escape takes in every hex digit
             // that follows: written as one, the final 2 would become part of the character code.
             // In the report the control character appears as a question mark.
             standin::InsertRow(
                 s, L"QX_MorvaneSet",
                 {L"SET\x0002"
                  L"2",
                  L"Comp1", L"*.txt", MsiCell::Null(), L"APPDIR", SetOption::ApplyOnInstall});
         },
         L"table QX_MorvaneSet, row (SET?2), column Key"},
    };
    const wchar_t separators[] = {L'\x0001', L'\x0002', L'\x0003'};
    for (const Case& c : cases) {
        // Six cases with three separators make 18 rounds; the two cases that ignore the bad value
        // simply repeat.
        for (const wchar_t separator : separators) {
            standin::ResetAll();
            const MSIHANDLE session = SingleSetProduct();
            // The separator sits in the middle, with the searchable word before it, so the log
            // search below finds the value even if the control character is altered on the way.
            c.arrange(session, secret + separator + L"1");
            EXPECT_EQ(OnMorvaneInstall(session), 1603u) << "case: " << c.name;
            EXPECT_TRUE(standin::ScriptOf(session).empty()) << "case: " << c.name;
            for (const wchar_t* name : kActions) {
                EXPECT_FALSE(standin::HasSessionProperty(session, name)) << "case: " << c.name;
            }
            const auto messages = standin::MessagesOf(session);
            // Exactly one message: the error is reported once, and no progress message has been
            // sent by then.
            ASSERT_EQ(messages.size(), 1u) << "case: " << c.name;
            // The top byte holds the kind of message; the lower bits can carry flags such as
            // buttons and icons, so they are masked off.
            EXPECT_EQ(messages[0].type & 0xFF000000, INSTALLMESSAGE_ERROR) << "case: " << c.name;
            EXPECT_EQ(messages[0].fields, (std::vector<std::wstring>{L"", L"4121", c.where}))
                << "case: " << c.name;
            // The report names where the value is, never the value.
            EXPECT_EQ(LinesHolding(session, secret), std::vector<std::string>())
                << "case: " << c.name;
            EXPECT_EQ(standin::OpenHandleCount(), 0u) << "case: " << c.name;

            // The test export stores nothing either, and says why.
            EXPECT_EQ(TestMorvaneDataReader(session), 0u) << "case: " << c.name;
            EXPECT_FALSE(standin::HasSessionProperty(session, L"CustomActionData"))
                << "case: " << c.name;
            // One report from the install and one from this export, both on the same session.
            EXPECT_EQ(standin::MessagesOf(session).size(), 2u) << "case: " << c.name;
        }
    }
}

// Values are checked only in rows that will be written, so a bad file name in a set that is not
// being installed must not block the install.
TEST_F(ImmediateActions, SeparatorInARowTheFilterDropsIsNeverWritten) {
    const MSIHANDLE session = SingleSetProduct();
    // Installed already and with no action requested, so the component is not being installed and
    // SET2 is dropped.
    standin::SetComponentState(session, L"Comp2", INSTALLSTATE_LOCAL, INSTALLSTATE_UNKNOWN);
    standin::InsertRow(
        session, L"QX_MorvaneSet",
        {L"SET2", L"Comp2", L"a\x0001.ini", MsiCell::Null(), L"APPDIR", SetOption::ApplyOnInstall});
    ASSERT_EQ(OnMorvaneInstall(session), 0u);
    EXPECT_EQ(standin::ScriptOf(session).size(), 3u);
    // No report: the one message is the progress share of the set handed on.
    const auto messages = standin::MessagesOf(session);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].type & 0xFF000000, INSTALLMESSAGE_PROGRESS);
}

// Without a session the install fails, whereas TestMorvaneDataReader returns 0 for the same
// handle.
TEST_F(ImmediateActions, InvalidHandleFails) { EXPECT_EQ(OnMorvaneInstall(0), 1603u); }

}  // namespace
}  // namespace morvane
