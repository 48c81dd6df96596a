// The stand-in installer's own model: the script, run modes, the message log,
// table controls and handle counting. What it shares with the real installer
// is asserted in MsiBehaviourTests.cpp against both.
#include <gtest/gtest.h>

#include "installer/MsiHandle.h"
#include "standin/Faults.h"
#include "standin/MsiControl.h"

#include <stdexcept>
#include <string>

namespace morvane {
namespace {

// These tests check the in-memory installer through its own controls, which can look at things the
// installer API does not give back: the recorded script, the messages with their fields, the log
// lines and the number of open handles. A typical test creates a bare session, adds the tables or
// properties it needs, drives it through the ordinary Msi calls, and then reads the outcome back
// through the standin functions. Sessions start without tables, so whatever a case relies on, such
// as an Error or CustomAction row, is inserted by the test itself. Handles are counted across the
// whole process, not per session, so a record left open by one test can upset the count in
// another.
TEST(MsiStandin, DoActionRecordsTheScriptWithCapturedData) {
    const MSIHANDLE s = standin::CreateSession();
    ASSERT_EQ(MsiSetPropertyW(s, L"QX_MorvaneRollback", L"r"), ERROR_SUCCESS);
    ASSERT_EQ(MsiDoActionW(s, L"QX_MorvaneRollback"), ERROR_SUCCESS);
    // The script must keep "r": the data is copied when the action is scheduled, and later changes
    // to the property do not reach it.
    ASSERT_EQ(MsiSetPropertyW(s, L"QX_MorvaneRollback", L"changed later"), ERROR_SUCCESS);
    // No property of this name was set, so the action is recorded with empty data and is not
    // refused.
    ASSERT_EQ(MsiDoActionW(s, L"QX_MorvaneConfig"), ERROR_SUCCESS);
    const auto script = standin::ScriptOf(s);
    ASSERT_EQ(script.size(), 2u);
    EXPECT_EQ(script[0].name, L"QX_MorvaneRollback");
    EXPECT_EQ(script[0].customActionData, L"r");
    EXPECT_EQ(script[1].name, L"QX_MorvaneConfig");
    EXPECT_EQ(script[1].customActionData, L"");
    EXPECT_EQ(MsiDoActionW(s + 100, L"X"), ERROR_INVALID_HANDLE);
}

TEST(MsiStandin, RunModes) {
    const struct {
        const char* name;
        standin::ScriptActionKind kind;
        BOOL rollback;
        BOOL commit;
    } cases[] = {
        {"deferred", standin::ScriptActionKind::Deferred, FALSE, FALSE},
        {"rollback", standin::ScriptActionKind::Rollback, TRUE, FALSE},
        {"commit", standin::ScriptActionKind::Commit, FALSE, TRUE},
    };
    for (const auto& c : cases) {
        // Each case takes a new session, because the first check needs one that has not yet been
        // switched to running a script action.
        const MSIHANDLE s = standin::CreateSession();
        EXPECT_FALSE(MsiGetMode(s, MSIRUNMODE_SCHEDULED)) << "case: " << c.name;
        standin::RunAsScriptAction(s, L"data", c.kind);
        // Scheduled mode is on for all three kinds. Rollback and commit are told apart by their
        // own modes, and a plain deferred action is the one with both of those off.
        EXPECT_TRUE(MsiGetMode(s, MSIRUNMODE_SCHEDULED)) << "case: " << c.name;
        EXPECT_EQ(MsiGetMode(s, MSIRUNMODE_ROLLBACK), c.rollback) << "case: " << c.name;
        EXPECT_EQ(MsiGetMode(s, MSIRUNMODE_COMMIT), c.commit) << "case: " << c.name;
        EXPECT_EQ(standin::SessionProperty(s, L"CustomActionData"), L"data") << "case: " << c.name;
    }
    EXPECT_FALSE(MsiGetMode(0, MSIRUNMODE_SCHEDULED));
}

TEST(MsiStandin, ScriptActionSeesOnlyItsOwnProperties) {
    const MSIHANDLE s = standin::CreateSession();
    standin::SetSessionProperty(s, L"ProductCode", L"{P}");
    standin::SetSessionProperty(s, L"INSTALLDIR", L"C:\\App\\");
    // From here on, the session answers as it would to a deferred action, which cannot read
    // ordinary properties.
    standin::RunAsScriptAction(s, L"data");
    const struct {
        const char* name;
        const wchar_t* property;
        std::wstring value;
    } cases[] = {
        {"its data", L"CustomActionData", L"data"},
        {"the product code", L"ProductCode", L"{P}"},
        {"any other property is hidden", L"INSTALLDIR", L""},
    };
    for (const auto& c : cases) {
        wchar_t buffer[32] = {};
        DWORD size = 32;
        // A hidden property reads as empty with ERROR_SUCCESS, just like one that was never set.
        // Code in a deferred action gets no hint that the value exists, so what it needs must
        // travel in CustomActionData.
        EXPECT_EQ(MsiGetPropertyW(s, c.property, buffer, &size), ERROR_SUCCESS)
            << "case: " << c.name;
        EXPECT_EQ(std::wstring(buffer), c.value) << "case: " << c.name;
    }
    const MsiHandle record(MsiCreateRecord(1));
    MsiRecordSetStringW(record.Get(), 0, L"[ProductCode]|[INSTALLDIR]");
    wchar_t buffer[32] = {};
    DWORD size = 32;
    // Formatting obeys the same limit as reading: [ProductCode] is filled in, [INSTALLDIR] becomes
    // nothing, and "{P}|" remains.
    EXPECT_EQ(MsiFormatRecordW(s, record.Get(), buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(buffer), L"{P}|");
    // The control function looks past the limit and shows that the value is hidden, not deleted.
    EXPECT_EQ(standin::SessionProperty(s, L"INSTALLDIR"), L"C:\\App\\");
}

TEST(MsiStandin, MessageLog) {
    const MSIHANDLE s = standin::CreateSession();
    standin::CreateTable(s, L"Error", {{L"Error", L"i2"}, {L"Message", L"L0"}});
    // The row holds the bare message. The "{{Error [1]. }}" seen in the record further down is put
    // in front by the installer model.
    standin::InsertRow(s, L"Error", {4112, L"Cannot update [2]."});

    const MsiHandle warning(MsiCreateRecord(2));
    MsiRecordSetStringW(warning.Get(), 0, L"[1]");
    MsiRecordSetStringW(warning.Get(), 1, L"plain text");
    EXPECT_EQ(MsiProcessMessage(s, INSTALLMESSAGE(0x02000030), warning.Get()), 0);

    const MsiHandle error(MsiCreateRecord(2));
    MsiRecordSetInteger(error.Get(), 1, 4112);
    MsiRecordSetStringW(error.Get(), 2, L"C:\\a.txt");
    EXPECT_EQ(MsiProcessMessage(s, INSTALLMESSAGE(0x01000010), error.Get()), 0);
    const MsiHandle unknown(MsiCreateRecord(2));
    MsiRecordSetInteger(unknown.Get(), 1, 4116);
    MsiRecordSetStringW(unknown.Get(), 2, L"C:\\a.txt");
    EXPECT_EQ(MsiProcessMessage(s, INSTALLMESSAGE_ERROR, unknown.Get()), 0);

    const auto log = standin::MessagesOf(s);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].type, 0x02000030);
    // The list starts with field 0, the template, so a record of two fields gives three entries.
    // Field 2 was never set and appears as empty text.
    EXPECT_EQ(log[0].fields, (std::vector<std::wstring>{L"[1]", L"plain text", L""}));
    EXPECT_EQ(log[0].text, L"plain text");
    EXPECT_EQ(log[1].type, 0x01000010);
    // Field 0 is empty here although the record later holds a template: the log keeps the fields
    // as the caller sent them, before the template was stored.
    EXPECT_EQ(log[1].fields, (std::vector<std::wstring>{L"", L"4112", L"C:\\a.txt"}));
    // The {{...}} prefix of the template does not reach the text, so no "Error 4112." stands in
    // front of it.
    EXPECT_EQ(log[1].text, L"Cannot update C:\\a.txt.");
    // No Error row: the installer's own text.
    EXPECT_EQ(log[2].text,
              L"The installer has encountered an unexpected error installing this package. This "
              L"may indicate a problem with this package. The error code is 4116. ");
    // The template found stays in the caller's record.
    wchar_t buffer[64] = {};
    DWORD size = 64;
    EXPECT_EQ(MsiRecordGetStringW(error.Get(), 0, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(buffer), L"{{Error [1]. }}Cannot update [2].");

    EXPECT_EQ(MsiProcessMessage(s, INSTALLMESSAGE_ERROR, 0), -1);
    EXPECT_EQ(MsiProcessMessage(0, INSTALLMESSAGE_ERROR, error.Get()), -1);
    // The two refused calls add no entry; the count is still that of the accepted messages.
    EXPECT_EQ(standin::MessagesOf(s).size(), 3u);
}

TEST(MsiStandin, InstallerLogShowsWhatTheInstallerWouldLogAndHidesWhatItWouldHide) {
    const MSIHANDLE s = standin::CreateSession();
    standin::CreateTable(
        s, L"CustomAction",
        {{L"Action", L"s72"}, {L"Type", L"i2"}, {L"Source", L"S72"}, {L"Target", L"S255"}});
    standin::InsertRow(s, L"CustomAction", {L"Shown", 3073, L"Dll", L"OnShown"});
    // 3073 + 0x2000 is 11265, the ActionType expected in the log below. The schedule line of this
    // action carries no CustomActionData part at all, whereas that of Shown ends with its data.
    standin::InsertRow(s, L"CustomAction", {L"Hidden", 3073 + 0x2000, L"Dll", L"OnHidden"});

    ASSERT_EQ(MsiSetPropertyW(s, L"Shown", L"one"), ERROR_SUCCESS);
    ASSERT_EQ(MsiSetPropertyW(s, L"Shown", L"two"), ERROR_SUCCESS);
    ASSERT_EQ(MsiSetPropertyW(s, L"Shown", L"two"), ERROR_SUCCESS);  // no change, no line
    ASSERT_EQ(MsiDoActionW(s, L"Shown"), ERROR_SUCCESS);
    // Clearing a property is logged as a deletion that still quotes the old value, so a value that
    // must stay out of the log needs masking here too.
    ASSERT_EQ(MsiSetPropertyW(s, L"Shown", L""), ERROR_SUCCESS);
    // The list is set before Hidden gets its value. It separates names by semicolons, and from
    // here on the change lines show asterisks in place of the value.
    ASSERT_EQ(MsiSetPropertyW(s, L"MsiHiddenProperties", L"Other;Hidden"), ERROR_SUCCESS);
    ASSERT_EQ(MsiSetPropertyW(s, L"Hidden", L"secret"), ERROR_SUCCESS);
    ASSERT_EQ(MsiDoActionW(s, L"Hidden"), ERROR_SUCCESS);
    ASSERT_EQ(MsiSetPropertyW(s, L"Hidden", L""), ERROR_SUCCESS);
    // A name that only begins like a hidden one is not hidden.
    ASSERT_EQ(MsiSetPropertyW(s, L"Hid", L"seen"), ERROR_SUCCESS);
    // This control writes the value directly and leaves no line, so a test can prepare a session
    // without filling the log it wants to compare.
    standin::SetSessionProperty(s, L"Bypass", L"not logged");

    // The whole log is compared, so an extra line fails the test just as a missing one does. In
    // particular, the second setting of "two" and the Bypass property must leave nothing.
    EXPECT_EQ(
        standin::InstallerLogOf(s),
        (std::vector<std::wstring>{
            L"PROPERTY CHANGE: Adding Shown property. Its value is 'one'.",
            L"PROPERTY CHANGE: Modifying Shown property. Its current value is 'one'. Its new "
            L"value: 'two'.",
            L"Executing op: CustomActionSchedule(Action=Shown,ActionType=3073,"
            L"CustomActionData=two)",
            L"PROPERTY CHANGE: Deleting Shown property. Its current value is 'two'.",
            L"PROPERTY CHANGE: Adding MsiHiddenProperties property. Its value is 'Other;Hidden'.",
            L"PROPERTY CHANGE: Adding Hidden property. Its value is '**********'.",
            L"Executing op: CustomActionSchedule(Action=Hidden,ActionType=11265)",
            L"PROPERTY CHANGE: Deleting Hidden property. Its current value is '**********'.",
            L"PROPERTY CHANGE: Adding Hid property. Its value is 'seen'.",
        }));
}

TEST(MsiStandin, TableControlsRefuseMisuse) {
    const MSIHANDLE s = standin::CreateSession();
    // A capital type letter allows null, a small one does not: Key and N must be filled, while Opt
    // and Data may be empty.
    standin::CreateTable(s, L"T",
                         {{L"Key", L"s72"}, {L"N", L"i2"}, {L"Opt", L"I4"}, {L"Data", L"V0"}});
    // Each row breaks a single rule and is otherwise valid, so the exception can be traced to the
    // rule named. 40000 fails because a signed two-byte integer ends at 32767. The empty text
    // fails because it counts as null and Key does not allow null.
    const struct {
        const char* name;
        std::vector<standin::MsiCell> row;
    } bad[] = {
        {"too few cells", {L"k", 1, 2}},
        {"string in an integer column", {L"k", L"1", 2, standin::MsiCell::Stream("")}},
        {"integer in a string column", {7, 1, 2, standin::MsiCell::Stream("")}},
        {"null in a column that is not nullable",
         {L"k", standin::MsiCell::Null(), 2, standin::MsiCell::Null()}},
        {"empty text is null", {L"", 1, 2, standin::MsiCell::Null()}},
        {"beyond a two-byte integer", {L"k", 40000, 2, standin::MsiCell::Null()}},
    };
    for (const auto& c : bad) {
        EXPECT_THROW(standin::InsertRow(s, L"T", c.row), std::invalid_argument)
            << "case: " << c.name;
    }
    // A valid row goes in after the refusals, with a null where Opt allows it. This shows that the
    // table itself accepts data and that the errors came from the rows.
    EXPECT_NO_THROW(standin::InsertRow(
        s, L"T", {L"k", -5, standin::MsiCell::Null(), standin::MsiCell::Stream("x")}));
    // One row means that the refused ones left nothing behind.
    EXPECT_EQ(standin::RowsOf(s, L"T").size(), 1u);
    // In turn, these are refused: a table name already in use, an unknown type letter, a table
    // that does not exist and a handle that is no session.
    EXPECT_THROW(standin::CreateTable(s, L"T", {{L"A", L"s72"}}), std::invalid_argument);
    EXPECT_THROW(standin::CreateTable(s, L"U", {{L"A", L"x72"}}), std::invalid_argument);
    EXPECT_THROW(standin::InsertRow(s, L"Missing", {L"k"}), std::invalid_argument);
    EXPECT_THROW(standin::InsertRow(s + 100, L"T", {L"k"}), std::invalid_argument);
    standin::DropTable(s, L"T");
    EXPECT_FALSE(standin::HasTable(s, L"T"));
}

TEST(MsiStandin, ViewsSeeTheTableAsItIsWhenExecuted) {
    const MSIHANDLE s = standin::CreateSession();
    standin::CreateTable(s, L"T", {{L"Key", L"s72"}, {L"Kind", L"S20"}});
    standin::InsertRow(s, L"T", {L"a", L"x"});
    const MsiHandle database(MsiGetActiveDatabase(s));
    MsiHandle view;
    // At this point the table holds only row a. The rows added after this call show whether the
    // view reads the table on opening or on execution.
    ASSERT_EQ(
        MsiDatabaseOpenViewW(database.Get(), L"SELECT * FROM `T` WHERE `Kind` = 'x'", view.Put()),
        ERROR_SUCCESS);
    standin::InsertRow(s, L"T", {L"b", L"x"});
    standin::InsertRow(s, L"T", {L"c", L"y"});
    ASSERT_EQ(MsiViewExecute(view.Get(), 0), ERROR_SUCCESS);
    MsiHandle record;
    int rows = 0;
    while (MsiViewFetch(view.Get(), record.Put()) == ERROR_SUCCESS) ++rows;
    // Rows a and b match. Row b was added after the view was opened but before it was executed,
    // and c is dropped by the condition on Kind.
    EXPECT_EQ(rows, 2);
    // The view keeps the database alive after its handle is closed.
    MsiHandle closedDatabase(MsiGetActiveDatabase(s));
    MsiHandle second;
    ASSERT_EQ(MsiDatabaseOpenViewW(closedDatabase.Get(), L"SELECT * FROM `T`", second.Put()),
              ERROR_SUCCESS);
    // The view must go on working without this handle, so callers may release the database as soon
    // as the view is open.
    closedDatabase.Reset();
    EXPECT_EQ(MsiViewExecute(second.Get(), 0), ERROR_SUCCESS);
    EXPECT_EQ(MsiViewFetch(second.Get(), record.Put()), ERROR_SUCCESS);
}

TEST(MsiStandin, HandleCountAndWrapper) {
    const MSIHANDLE s = standin::CreateSession();
    EXPECT_EQ(standin::OpenHandleCount(), 0u) << "sessions are not counted";
    {
        MsiHandle a(MsiCreateRecord(1));
        MsiHandle b(MsiCreateRecord(1));
        EXPECT_EQ(standin::OpenHandleCount(), 2u);
        // Assignment has to close what the target held before it takes over the other handle. If
        // it did not, the count would stay at 2.
        a = std::move(b);  // closes a's record
        EXPECT_EQ(standin::OpenHandleCount(), 1u);
        // Moving passes the handle on without opening or closing anything, and the source is left
        // empty so that the record is not closed twice.
        MsiHandle c(std::move(a));
        EXPECT_FALSE(a);
        EXPECT_TRUE(c);
        *c.Put() = MsiCreateRecord(2);  // Put closed the old record first
        // Put hands out the place to write to and gives up the handle kept there. Writing a new
        // record through it therefore leaves one open, not two.
        EXPECT_EQ(standin::OpenHandleCount(), 1u);
    }
    EXPECT_EQ(standin::OpenHandleCount(), 0u);
    // Closing zero counts as success, so an empty handle needs no check beforehand. A number that
    // was never handed out is an error.
    EXPECT_EQ(MsiCloseHandle(0), ERROR_SUCCESS);
    EXPECT_EQ(MsiCloseHandle(12345), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(standin::IsSession(s));
    // A session can be closed like any other handle, and after that the model no longer knows it
    // as a session.
    EXPECT_EQ(MsiCloseHandle(s), ERROR_SUCCESS);
    EXPECT_FALSE(standin::IsSession(s));
}

}  // namespace
}  // namespace morvane
