// What the installer API itself does, asserted on the same package in both
// builds, so that the stand-in keeps behaving like the real msi.dll under Wine.
#include <gtest/gtest.h>

#include "support/TestPackage.h"
#include "installer/MsiApi.h"
#include "installer/MsiHandle.h"
#include "support/TestFiles.h"

#include <string>

namespace morvane {
namespace {

using test::Narrow;

// These tests call the installer API directly and pin down its return codes, buffer sizes, null
// fields, queries and log text, which callers of the API depend on. The first group shares a
// fixture that opens a session of the test package and checks for leaked handles once it is
// closed. The second group opens its own sessions with a further argument, sends messages and
// afterwards searches the log text for the expected lines in order. Database work follows one
// path: session, active database, view, execute, fetch. kNull is the installer's null integer cast
// to int, the type that MsiRecordGetInteger returns.
const int kNull = static_cast<int>(MSI_NULL_INTEGER);

class MsiBehaviour : public ::testing::Test {
  protected:
    void TearDown() override {
        // Closing comes first so that the session's own handle is not part of the count. Records,
        // views and databases held by a test body are already gone by now, since its locals are
        // destroyed before TearDown runs.
        session_.Close();
        EXPECT_EQ(test::LeakedHandles(), 0u);
    }
    test::PackageSession session_{test::ThisFolderPackage()};
};

TEST_F(MsiBehaviour, TextBufferProtocol) {
    const MSIHANDLE s = session_.Get();
    // The # marks make a write visible: if the call with capacity 0 stored even a terminator,
    // buffer[0] would no longer be #.
    wchar_t buffer[16] = {L'#', L'#', L'#', L'#', L'#', L'#', L'#', L'#'};
    // size works both ways. Going in, it is the capacity with room for the terminator; coming out,
    // it is the length without it. It must be set again before each call, because the previous
    // call has overwritten it.
    DWORD size = 0;
    // Capacity 0: the length, and the buffer untouched.
    EXPECT_EQ(MsiGetPropertyW(s, L"QX_Short", buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(buffer[0], L'#');
    // Too small: truncated and terminated.
    size = 3;
    // Capacity 3 holds two characters and the terminator, so "value" is cut to "va". The size
    // returned is still the full length, 5, which tells the caller to retry with 5 + 1.
    EXPECT_EQ(MsiGetPropertyW(s, L"QX_Short", buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::wstring(buffer), L"va");
    // Exactly the length: still one short of the terminator.
    size = 5;
    EXPECT_EQ(MsiGetPropertyW(s, L"QX_Short", buffer, &size), ERROR_MORE_DATA);
    size = 6;
    EXPECT_EQ(MsiGetPropertyW(s, L"QX_Short", buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::wstring(buffer), L"value");
    // No buffer: the length, reported as success.
    size = 0;
    EXPECT_EQ(MsiGetPropertyW(s, L"QX_Short", nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 5u);
    // An empty value still needs room for its terminator.
    size = 0;
    // Success with an empty value thus also takes a capacity of at least 1. A caller that probes
    // with a real buffer and size 0 gets ERROR_MORE_DATA even when there is nothing to read.
    EXPECT_EQ(MsiGetPropertyW(s, L"QX_Unset", buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 0u);
    // A handle that is no session.
    size = 0;
    EXPECT_EQ(MsiGetPropertyW(s + 0x1000, L"QX_Short", buffer, &size), ERROR_INVALID_HANDLE);
}

TEST_F(MsiBehaviour, RecordFields) {
    // MsiHandle closes the record when the test body ends, so the early return of an ASSERT does
    // not leak it.
    const MsiHandle record(MsiCreateRecord(3));
    ASSERT_TRUE(record);
    EXPECT_EQ(MsiRecordGetFieldCount(record.Get()), 3u);
    EXPECT_EQ(MsiRecordSetStringW(record.Get(), 1, L"12"), ERROR_SUCCESS);
    EXPECT_EQ(MsiRecordSetInteger(record.Get(), 2, -7), ERROR_SUCCESS);
    // Field 4 is one past the end of a three-field record. The two setters refuse it with
    // different codes, so code that checks for one particular error must know which setter it
    // called.
    EXPECT_EQ(MsiRecordSetStringW(record.Get(), 4, L"x"), ERROR_INVALID_FIELD);
    EXPECT_EQ(MsiRecordSetInteger(record.Get(), 4, 1), ERROR_INVALID_PARAMETER);

    // The text "12" set above is converted when it is read as an integer.
    EXPECT_EQ(MsiRecordGetInteger(record.Get(), 1), 12);
    EXPECT_EQ(MsiRecordGetInteger(record.Get(), 2), -7);
    EXPECT_EQ(MsiRecordGetInteger(record.Get(), 3), kNull);
    // A field beyond the count reads like a null one, without an error. Only the field count tells
    // field 9 from the empty field 3.
    EXPECT_EQ(MsiRecordGetInteger(record.Get(), 9), kNull);
    EXPECT_TRUE(MsiRecordIsNull(record.Get(), 3));
    EXPECT_FALSE(MsiRecordIsNull(record.Get(), 2));

    wchar_t buffer[8] = {};
    DWORD size = 0;
    // An integer field is turned into text on reading: -7 needs two characters, and the minus sign
    // is counted.
    EXPECT_EQ(MsiRecordGetStringW(record.Get(), 2, buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 2u);
    size = 8;
    EXPECT_EQ(MsiRecordGetStringW(record.Get(), 2, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(buffer), L"-7");
    // A null field is an empty text.
    size = 0;
    EXPECT_EQ(MsiRecordGetStringW(record.Get(), 3, buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 0u);
    // An empty string makes the field null.
    EXPECT_EQ(MsiRecordSetStringW(record.Get(), 1, L""), ERROR_SUCCESS);
    EXPECT_TRUE(MsiRecordIsNull(record.Get(), 1));

    // The count is unsigned, so the failure value -1 arrives as a huge number. The cast brings it
    // back; a loop up to an unchecked count would run almost without end.
    EXPECT_EQ(static_cast<int>(MsiRecordGetFieldCount(0)), -1);
    EXPECT_EQ(static_cast<int>(MsiRecordGetFieldCount(session_.Get() + 0x1000)), -1);
}

TEST_F(MsiBehaviour, FormatRecord) {
    const MsiHandle record(MsiCreateRecord(2));
    MsiRecordSetStringW(record.Get(), 1, L"one");
    MsiRecordSetInteger(record.Get(), 2, 42);
    const struct {
        const char* name;
        const wchar_t* pattern;
        std::wstring formatted;
    } cases[] = {
        {"fields and a property", L"[1]-[2]-[QX_Short]", L"one-42-value"},
        {"field beyond the count", L"<[3]>", L"<>"},
        {"no template lists the fields", nullptr, L"1: one 2: 42 "},
    };
    for (const auto& c : cases) {
        // Field 0 is the template. One record serves all the cases, so each has to replace it; a
        // null pointer clears it, and the installer then lists the fields by number as "1: one 2:
        // 42 ", with a trailing space.
        MsiRecordSetStringW(record.Get(), 0, c.pattern);
        wchar_t buffer[64] = {};
        DWORD size = 64;
        EXPECT_EQ(MsiFormatRecordW(session_.Get(), record.Get(), buffer, &size), ERROR_SUCCESS)
            << "case: " << c.name;
        EXPECT_EQ(std::wstring(buffer), c.formatted)
            << "case: " << c.name << " got " << Narrow(buffer);
        // On success the size is the length without the terminator: "one-42-value" gives 12,
        // though the capacity passed in was 64.
        EXPECT_EQ(size, c.formatted.size()) << "case: " << c.name;
    }
    // Without a session only fields are expanded; properties stay as written.
    MsiRecordSetStringW(record.Get(), 0, L"[1][QX_Short]");
    wchar_t buffer[64] = {};
    DWORD size = 64;
    EXPECT_EQ(MsiFormatRecordW(0, record.Get(), buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(buffer), L"one[QX_Short]");
}

TEST_F(MsiBehaviour, DatabaseStateAndModes) {
    // MSIDBSTATE_ERROR is also the answer for a handle that is valid but no database. This makes
    // the call usable as a test of what kind of handle one holds.
    EXPECT_EQ(MsiGetDatabaseState(session_.Get()), MSIDBSTATE_ERROR);
    EXPECT_EQ(MsiGetDatabaseState(0), MSIDBSTATE_ERROR);
    const MsiHandle record(MsiCreateRecord(1));
    EXPECT_EQ(MsiGetDatabaseState(record.Get()), MSIDBSTATE_ERROR);
    const MsiHandle database(MsiGetActiveDatabase(session_.Get()));
    ASSERT_TRUE(database);
    // A session's database is open for writing; a package opened read-only
    // for reading.
    EXPECT_EQ(MsiGetDatabaseState(database.Get()), MSIDBSTATE_WRITE);
    test::PackageDatabase package(test::ThisFolderPackage());
    EXPECT_EQ(MsiGetDatabaseState(package.Get()), MSIDBSTATE_READ);
    // Only a session has an active database. Asking a database handle for one gives 0, so code
    // that accepts either kind must find out first which it has.
    EXPECT_EQ(MsiGetActiveDatabase(database.Get()), 0u);
    // The session is not running a script action, so the scheduled mode is off.
    EXPECT_FALSE(MsiGetMode(session_.Get(), MSIRUNMODE_SCHEDULED));
}

TEST_F(MsiBehaviour, Queries) {
    const MsiHandle database(MsiGetActiveDatabase(session_.Get()));
    // The query is checked when the view is opened, not when it is executed. A missing table, a
    // missing column and broken syntax share one error code, so the code alone does not tell a
    // caller that a table is absent.
    const struct {
        const char* name;
        const wchar_t* query;
        UINT result;
    } cases[] = {
        {"whole table", L"SELECT * FROM `QX_Types`", ERROR_SUCCESS},
        {"bare names", L"SELECT * FROM QX_Types", ERROR_SUCCESS},
        {"lower-case keywords", L"select * from `QX_Types`", ERROR_SUCCESS},
        {"where on an integer", L"SELECT * FROM `Error` WHERE Error = 4112", ERROR_SUCCESS},
        {"order by two columns", L"SELECT * FROM `QX_Order` ORDER BY `Group`,`Order`",
         ERROR_SUCCESS},
        {"missing table", L"SELECT * FROM `QX_Missing`", ERROR_BAD_QUERY_SYNTAX},
        {"missing order column", L"SELECT * FROM `QX_Order` ORDER BY `Nope`",
         ERROR_BAD_QUERY_SYNTAX},
        {"missing where column", L"SELECT * FROM `Error` WHERE Nope = 1", ERROR_BAD_QUERY_SYNTAX},
        {"no table", L"SELECT * FROM", ERROR_BAD_QUERY_SYNTAX},
        {"not a query", L"SELECT", ERROR_BAD_QUERY_SYNTAX},
        {"trailing words", L"SELECT * FROM `QX_Order` ORDER", ERROR_BAD_QUERY_SYNTAX},
    };
    for (const auto& c : cases) {
        // A new wrapper for each case starts at zero, so the check on view.Get() shows that a
        // refused query hands out no handle.
        MsiHandle view;
        EXPECT_EQ(MsiDatabaseOpenViewW(database.Get(), c.query, view.Put()), c.result)
            << "case: " << c.name;
        EXPECT_EQ(view.Get() != 0, c.result == ERROR_SUCCESS) << "case: " << c.name;
    }
    MsiHandle view;
    // Views are opened on the database handle; the session itself is refused, even though it gave
    // out that database.
    EXPECT_EQ(MsiDatabaseOpenViewW(session_.Get(), L"SELECT * FROM `QX_Types`", view.Put()),
              ERROR_INVALID_HANDLE);
}

TEST_F(MsiBehaviour, ViewColumnsAndFetch) {
    const MsiHandle database(MsiGetActiveDatabase(session_.Get()));
    MsiHandle view;
    // The condition leaves a single row, which lets the second fetch further down meet the end of
    // the result.
    ASSERT_EQ(MsiDatabaseOpenViewW(database.Get(), L"SELECT * FROM `QX_Types` WHERE Num = -5",
                                   view.Put()),
              ERROR_SUCCESS);
    MsiHandle types;
    // The column types are available before the view is executed. They come as a record with one
    // field per column.
    ASSERT_EQ(MsiViewGetColumnInfo(view.Get(), MSICOLINFO_TYPES, types.Put()), ERROR_SUCCESS);
    ASSERT_EQ(MsiRecordGetFieldCount(types.Get()), 5u);
    const wchar_t* expected[] = {L"s72", L"I2", L"S255", L"L0", L"V0"};
    // Record fields count from 1, since field 0 is the template, while the array counts from 0;
    // hence field - 1.
    for (UINT field = 1; field <= 5; ++field) {
        wchar_t buffer[16] = {};
        DWORD size = 16;
        EXPECT_EQ(MsiRecordGetStringW(types.Get(), field, buffer, &size), ERROR_SUCCESS);
        EXPECT_EQ(std::wstring(buffer), expected[field - 1]) << "field " << field;
    }

    MsiHandle record;
    // Only the failure is asserted, not its code. The row set does not exist until MsiViewExecute
    // has run.
    EXPECT_NE(MsiViewFetch(view.Get(), record.Put()), ERROR_SUCCESS) << "fetch before execute";
    ASSERT_EQ(MsiViewExecute(view.Get(), 0), ERROR_SUCCESS);
    ASSERT_EQ(MsiViewFetch(view.Get(), record.Put()), ERROR_SUCCESS);
    EXPECT_EQ(MsiRecordGetFieldCount(record.Get()), 5u);
    EXPECT_EQ(MsiRecordGetInteger(record.Get(), 2), -5);
    // The stream is present, yet it reads below as empty text and as a null integer. Of these
    // three calls, only MsiRecordIsNull shows that the field holds something.
    EXPECT_FALSE(MsiRecordIsNull(record.Get(), 5));
    wchar_t buffer[16] = {};
    DWORD size = 0;
    // A stream field reads as empty text.
    EXPECT_EQ(MsiRecordGetStringW(record.Get(), 5, buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(MsiRecordGetInteger(record.Get(), 5), kNull);
    // Running out of rows is reported by its own code, and the wrapper is left at zero. One record
    // variable can therefore serve a whole fetch loop without keeping the last row open.
    EXPECT_EQ(MsiViewFetch(view.Get(), record.Put()), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(record.Get(), 0u);
    // This ends the execution of the view but does not release its handle, which the wrapper still
    // closes.
    EXPECT_EQ(MsiViewClose(view.Get()), ERROR_SUCCESS);
}

}  // namespace
}  // namespace morvane

namespace morvane {
namespace {

// The fixture is not used, because these tests need a session opened with the further argument.
// The session is declared before the records and so outlives them.
TEST(MsiMessages, WhatTheLogShows) {
    test::PackageSession session(test::ThisFolderPackage(), true);
    const MSIHANDLE s = session.Get();
    const MsiHandle warning(MsiCreateRecord(2));
    // With "[1]" as template the log shows the bare text of field 1. The untemplated record below
    // gets the numbered list instead.
    MsiRecordSetStringW(warning.Get(), 0, L"[1]");
    MsiRecordSetStringW(warning.Get(), 1, L"plain warning text");
    EXPECT_EQ(MsiProcessMessage(s, INSTALLMESSAGE(0x02000030), warning.Get()), 0);

    const MsiHandle error(MsiCreateRecord(2));
    // No template is set here. The installer takes the number in field 1, looks it up in the Error
    // table and uses the message of that row.
    MsiRecordSetInteger(error.Get(), 1, 4112);
    MsiRecordSetStringW(error.Get(), 2, L"C:\\a.txt");
    EXPECT_EQ(MsiProcessMessage(s, INSTALLMESSAGE(0x01000010), error.Get()), 0);
    // The installer leaves the template it used in the record.
    wchar_t buffer[64] = {};
    DWORD size = 64;
    EXPECT_EQ(MsiRecordGetStringW(error.Get(), 0, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(buffer), L"{{Error [1]. }}Cannot update the file [2].");

    const MsiHandle unknown(MsiCreateRecord(2));
    // 4158 has no message of its own in the package, so the log shows the installer's general text
    // with that number in it.
    MsiRecordSetInteger(unknown.Get(), 1, 4158);
    MsiRecordSetStringW(unknown.Get(), 2, L"C:\\b.txt");
    EXPECT_EQ(MsiProcessMessage(s, INSTALLMESSAGE(0x01000010), unknown.Get()), 0);

    const MsiHandle untemplated(MsiCreateRecord(1));
    MsiRecordSetStringW(untemplated.Get(), 1, L"text only");
    EXPECT_EQ(MsiProcessMessage(s, INSTALLMESSAGE(0x02000030), untemplated.Get()), 0);

#ifdef _WIN32
    // Documented as -1; Wine 8 answers ERROR_INVALID_HANDLE.
    const int invalid = ERROR_INVALID_HANDLE;
#else
    const int invalid = -1;
#endif
    // Without a record, or without a session, nothing can be shown and the call fails, in contrast
    // to the 0 that the sent messages return.
    EXPECT_EQ(MsiProcessMessage(s, INSTALLMESSAGE_ERROR, 0), invalid);
    EXPECT_EQ(MsiProcessMessage(0, INSTALLMESSAGE_ERROR, error.Get()), invalid);

    const std::string log = session.LoggedText();
    const char* const lines[] = {
        "plain warning text\n",
        "Cannot update the file C:\\a.txt.\n",
        "The installer has encountered an unexpected error installing this package. This may "
        "indicate a problem with this package. The error code is 4158. \n",
        "1: text only \n",
    };
    std::size_t from = 0;
    // Each line is searched from just past the start of the previous match, which checks the order
    // as well. Any text the log puts before a line is ignored. A missing line does not move the
    // start, so the lines after it are still checked.
    for (const char* line : lines) {
        const std::size_t at = log.find(line, from);
        EXPECT_NE(at, std::string::npos) << "missing, or out of order: " << line << "in:\n" << log;
        if (at != std::string::npos) from = at + 1;
    }
}

// What the installer does with the messages the update action sends besides
// errors: an information line goes to the log as its text; an error's
// template drops a {...} group whose field the record lacks and keeps it
// where the field is set.
TEST(MsiMessages, InformationLinesAndFieldGroups) {
    test::PackageSession session(test::ThisFolderPackage(), true);
    const MSIHANDLE s = session.Get();
    const MsiHandle info(MsiCreateRecord(1));
    MsiRecordSetStringW(info.Get(), 0, L"[1]");
    MsiRecordSetStringW(info.Get(), 1, L"Morvane: an information line");
    EXPECT_EQ(MsiProcessMessage(s, INSTALLMESSAGE_INFO, info.Get()), 0);

    // This record has no field 3, so the group around [3] is dropped and the log says "Set Alpha
    // failed." The three-field record below keeps it and adds " File: C:\b.txt."
    const MsiHandle bare(MsiCreateRecord(2));
    MsiRecordSetInteger(bare.Get(), 1, 4123);
    MsiRecordSetStringW(bare.Get(), 2, L"Alpha");
    EXPECT_EQ(MsiProcessMessage(s, INSTALLMESSAGE(0x01000010), bare.Get()), 0);
    const MsiHandle full(MsiCreateRecord(3));
    MsiRecordSetInteger(full.Get(), 1, 4123);
    MsiRecordSetStringW(full.Get(), 2, L"Beta");
    MsiRecordSetStringW(full.Get(), 3, L"C:\\b.txt");
    EXPECT_EQ(MsiProcessMessage(s, INSTALLMESSAGE(0x01000010), full.Get()), 0);

    // Progress messages are taken, whether or not a bar shows them.
    const MsiHandle total(MsiCreateRecord(2));
    MsiRecordSetInteger(total.Get(), 1, 3);
    MsiRecordSetInteger(total.Get(), 2, 1000);
    // Both calls must answer 0, whatever the interface shows. The search below looks for no trace
    // of them in the log.
    EXPECT_EQ(MsiProcessMessage(s, INSTALLMESSAGE_PROGRESS, total.Get()), 0);
    const MsiHandle item(MsiCreateRecord(1));
    MsiRecordSetStringW(item.Get(), 1, L"C:\\c.txt");
    EXPECT_EQ(MsiProcessMessage(s, INSTALLMESSAGE_ACTIONDATA, item.Get()), 0);

    const std::string log = session.LoggedText();
    const char* const lines[] = {
        "Morvane: an information line\n",
        "Set Alpha failed.\n",
        "Set Beta failed. File: C:\\b.txt.\n",
    };
    std::size_t from = 0;
    for (const char* line : lines) {
        const std::size_t at = log.find(line, from);
        EXPECT_NE(at, std::string::npos) << "missing, or out of order: " << line << "in:\n" << log;
        if (at != std::string::npos) from = at + 1;
    }
}

}  // namespace
}  // namespace morvane
