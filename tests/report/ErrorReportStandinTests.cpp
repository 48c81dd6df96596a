#include <gtest/gtest.h>

#include "report/ErrorReport.h"
#include "report/InstallerReporter.h"
#include "standin/Faults.h"
#include "standin/MsiControl.h"
#include "standin/UiControl.h"
#include "support/TestFiles.h"

namespace morvane {
namespace {

using test::Narrow;

class ErrorReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        session_ = standin::CreateSession();
        standin::CreateTable(session_, L"Error", {{L"Error", L"i2"}, {L"Message", L"L0"}});
        standin::InsertRow(session_, L"Error", {4116, L"Cannot write [2]. [1]"});
        standin::InsertRow(session_, L"Error", {4159, L"Rule failed on [2] and [3]."});
        standin::SetForegroundWindowHandle(window_);
    }
    void TearDown() override { EXPECT_EQ(standin::OpenHandleCount(), 0u); }

    MSIHANDLE session_ = 0;
    HWND window_ = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x4242));
};

TEST_F(ErrorReportTest, DuringAScriptActionEachReportIsOneInstallerMessage) {
    struct Case {
        const char* name;
        Exception exception;
        int type;
        std::vector<std::wstring> fields;
        std::wstring logged;
    };
    const Case cases[] = {
        {"message text as a warning",
         Exception(L" COM Error [0x80004005]: {Disk full}"),
         0x02000030,
         {L"[1]", L" COM Error [0x80004005]: {Disk full}", L""},
         L" COM Error [0x80004005]: {Disk full}"},
        {"numbered error with the path",
         Exception(4116, {L"C:\\a.txt", nullptr}),
         0x01000010,
         {L"", L"4116", L"C:\\a.txt"},
         L"Cannot write C:\\a.txt. 4116"},
        // An empty argument ends the list: C is not passed on.
        {"empty argument ends the list",
         Exception(4159, {L"A", L"", L"C", nullptr}),
         0x01000010,
         {L"", L"4159", L"A"},
         L"Rule failed on A and ."},
        {"numbered error without arguments",
         Exception(4112, {nullptr}),
         0x01000010,
         {L"", L"4112"},
         L""},
    };
    for (const Case& c : cases) {
        standin::ResetAll();
        SetUp();
        const MSIHANDLE session = session_;
        standin::RunAsScriptAction(session, L"data");
        ReportException(c.exception, session);
        const auto messages = standin::MessagesOf(session);
        ASSERT_EQ(messages.size(), 1u) << "case: " << c.name;
        EXPECT_EQ(messages[0].type, c.type) << "case: " << c.name;
        EXPECT_EQ(messages[0].fields, c.fields) << "case: " << c.name;
        if (!c.logged.empty()) {
            EXPECT_EQ(Narrow(messages[0].text), Narrow(c.logged)) << "case: " << c.name;
        }
        EXPECT_TRUE(standin::MessageBoxes().empty()) << "case: " << c.name;
        EXPECT_EQ(standin::OpenHandleCount(), 0u) << "case: " << c.name;
    }
}

// A report whose delivery fails (any call that makes or sends its record) is
// sent a second time; one that fails twice is named in the next line that
// goes out, so that the log still says which file it was about.
TEST_F(ErrorReportTest, AReportNotDeliveredIsSentAgainThenNamed) {
    for (const char* call :
         {"MsiCreateRecord", "MsiRecordSetStringW", "MsiRecordSetInteger", "MsiProcessMessage"}) {
        for (const int failures : {1, 2}) {
            const std::string name = std::string(call) + " failing " + std::to_string(failures);
            standin::ResetAll();
            SetUp();
            standin::RunAsScriptAction(session_, L"data");
            InstallerReporter reporter(session_);
            standin::FailCall(call, 1, failures);
            reporter.Report(Exception(4116, {L"C:\\a.txt", nullptr}));
            standin::ClearFaults();
            reporter.Inform(L"set S: 1 changed.");
            const auto messages = standin::MessagesOf(session_);
            ASSERT_EQ(messages.size(), failures == 1 ? 2u : 1u) << name;
            const std::string line = Narrow(messages.back().text);
            EXPECT_NE(line.find("set S: 1 changed."), std::string::npos) << name;
            const bool named = line.find("C:\\a.txt") != std::string::npos;
            EXPECT_EQ(named, failures == 2) << name << ": " << line;
            if (failures == 1) {
                EXPECT_EQ(Narrow(messages[0].text), "Cannot write C:\\a.txt. 4116") << name;
            }
        }
    }
}

TEST_F(ErrorReportTest, OutsideTheScriptAMessageTextIsShownAsIs) {
    ReportException(Exception(L"Something failed"), session_);
    ASSERT_EQ(standin::MessageBoxes().size(), 1u);
    const standin::MessageBoxShown& box = standin::MessageBoxes()[0];
    EXPECT_EQ(Narrow(box.text), "Something failed");
    EXPECT_EQ(box.owner, window_);
    EXPECT_FALSE(box.hasCaption);
    EXPECT_EQ(box.type, MB_OK | MB_ICONERROR);
    EXPECT_TRUE(standin::MessagesOf(session_).empty());
}

TEST_F(ErrorReportTest, OutsideTheScriptANumberIsFormattedFromTheErrorTable) {
    struct Case {
        const char* name;
        Exception exception;
        bool shown;
        const char* text;
    };
    const Case cases[] = {
        // Field 1 stays empty, so [1] formats to nothing.
        {"one argument", Exception(4116, {L"C:\\a.txt", nullptr}), true,
         "Cannot write C:\\a.txt. "},
        {"two arguments", Exception(4159, {L"x", L"y", nullptr}), true, "Rule failed on x and y."},
        {"no row for the number", Exception(4158, {L"C:\\a", nullptr}), false, ""},
    };
    for (const Case& c : cases) {
        standin::ResetAll();
        SetUp();
        ReportException(c.exception, session_);
        ASSERT_EQ(standin::MessageBoxes().size(), c.shown ? 1u : 0u) << "case: " << c.name;
        if (c.shown) {
            EXPECT_EQ(Narrow(standin::MessageBoxes()[0].text), c.text) << "case: " << c.name;
            EXPECT_EQ(standin::MessageBoxes()[0].type, MB_OK | MB_ICONERROR) << "case: " << c.name;
        }
        EXPECT_TRUE(standin::MessagesOf(session_).empty()) << "case: " << c.name;
        EXPECT_EQ(standin::OpenHandleCount(), 0u) << "case: " << c.name;
    }
}

TEST_F(ErrorReportTest, WithoutAnErrorTableOrAFormattedTextNothingIsShown) {
    standin::DropTable(session_, L"Error");
    ReportException(Exception(4116, {L"C:\\a.txt", nullptr}), session_);
    EXPECT_TRUE(standin::MessageBoxes().empty());

    standin::FailCall("MsiFormatRecordW", 1, -1);
    ShowFormattedError(session_, L"Cannot write [2].", std::wstring(L"C:\\a.txt\0\0", 10));
    EXPECT_TRUE(standin::MessageBoxes().empty());
}

TEST_F(ErrorReportTest, HandleZeroDoesNothing) {
    const Exception numbered(4116, {L"C:\\a.txt", nullptr});
    const Exception text(L"text");
    ReportException(numbered, 0);
    ReportException(text, 0);
    LogException(numbered, 0);
    ShowException(text, 0);
    ShowFormattedError(0, L"[2]", numbered.Arguments);
    EXPECT_EQ(LogText(0, L"text"), 0);
    EXPECT_EQ(LogErrorNumber(0, 4116, numbered.Arguments), 0);
    EXPECT_TRUE(standin::MessageBoxes().empty());
    EXPECT_TRUE(standin::CallsOf("MsiCreateRecord").empty());
    EXPECT_TRUE(standin::CallsOf("MsiProcessMessage").empty());
}

TEST_F(ErrorReportTest, AnAbsentArgumentSequenceSendsNothing) {
    standin::RunAsScriptAction(session_, L"data");
    EXPECT_EQ(LogErrorNumber(session_, 4116, std::wstring()), 0);
    ShowFormattedError(session_, L"Cannot write [2].", std::wstring());
    EXPECT_TRUE(standin::MessagesOf(session_).empty());
    EXPECT_TRUE(standin::MessageBoxes().empty());
}

}  // namespace
}  // namespace morvane
