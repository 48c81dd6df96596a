// The installer handle services over the stand-in installer: the calls they
// make, the buffer sizes of the read protocol, and empty results on failure.
#include <gtest/gtest.h>

#include "installer/InstallerServices.h"
#include "standin/Faults.h"
#include "standin/MsiControl.h"

#include <string>
#include <vector>

namespace morvane {
namespace {

using Calls = std::vector<std::string>;

class InstallerServices : public ::testing::Test {
  protected:
    void SetUp() override { session_ = standin::CreateSession(); }
    void TearDown() override { EXPECT_EQ(standin::OpenHandleCount(), 0u) << "a handle leaked"; }
    MSIHANDLE session_ = 0;
};

TEST_F(InstallerServices, GetPropertyProbesThenReadsWithOneMoreCharacter) {
    const std::wstring value(300, L'x');
    standin::SetSessionProperty(session_, L"QX_Long", value);
    standin::ClearCallLog();
    EXPECT_EQ(GetProperty(session_, L"QX_Long"), value);
    EXPECT_EQ(standin::CallLog(),
              (Calls{"MsiGetPropertyW QX_Long 0", "MsiGetPropertyW QX_Long 301"}));
}

TEST_F(InstallerServices, GetPropertyOfUnsetOrEmptyPropertyIsEmpty) {
    standin::SetSessionProperty(session_, L"QX_Set", L"v");
    EXPECT_EQ(GetProperty(session_, L"QX_Unset"), L"");
    ASSERT_EQ(MsiSetPropertyW(session_, L"QX_Set", L""), ERROR_SUCCESS);
    EXPECT_EQ(GetProperty(session_, L"QX_Set"), L"");
    EXPECT_EQ(GetProperty(session_, L"QX_Set.Case"), L"");
}

TEST_F(InstallerServices, GetPropertyOnInvalidHandleMakesOneCall) {
    standin::ClearCallLog();
    EXPECT_EQ(GetProperty(session_ + 1000, L"ProductCode"), L"");
    EXPECT_EQ(standin::CallLog(), (Calls{"MsiGetPropertyW ProductCode 0"}));
}

// Each failure of the protocol gives empty text and no third attempt.
TEST_F(InstallerServices, GetPropertyFailuresGiveEmptyText) {
    standin::SetSessionProperty(session_, L"QX_Name", L"value");
    const struct {
        const char* name;
        int nth;
    } cases[] = {
        {"probe fails", 1},
        {"read fails", 2},
    };
    for (const auto& c : cases) {
        standin::ResetAll();
        session_ = standin::CreateSession();
        standin::SetSessionProperty(session_, L"QX_Name", L"value");
        standin::FailCall("MsiGetPropertyW", c.nth);
        EXPECT_EQ(GetProperty(session_, L"QX_Name"), L"") << "case: " << c.name;
        EXPECT_EQ(standin::CallsOf("MsiGetPropertyW").size(), static_cast<std::size_t>(c.nth))
            << "case: " << c.name;
    }
}

TEST_F(InstallerServices, ReadProtocolGivesEmptyTextWhenTheValueGrowsBetweenCalls) {
    int calls = 0;
    const std::wstring text = ReadInstallerText([&](LPWSTR buffer, LPDWORD size) {
        ++calls;
        const DWORD length = calls == 1 ? 3 : 5;  // grew after the probe
        if (*size <= length) {
            *size = length;
            return static_cast<UINT>(ERROR_MORE_DATA);
        }
        buffer[0] = L'\0';
        return static_cast<UINT>(ERROR_SUCCESS);
    });
    EXPECT_EQ(text, L"");
    EXPECT_EQ(calls, 2);
}

TEST_F(InstallerServices, FormatTextExpandsPropertiesInOneRecord) {
    standin::SetSessionProperty(session_, L"INSTALLDIR", L"C:\\Program Files\\App\\");
    standin::ClearCallLog();
    EXPECT_EQ(FormatText(session_, L"[INSTALLDIR]app.ini"), L"C:\\Program Files\\App\\app.ini");
    const Calls calls = standin::CallLog();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0], "MsiCreateRecord 1");
    EXPECT_EQ(calls[1], "MsiRecordSetStringW 0");
    EXPECT_EQ(calls[2], "MsiFormatRecordW 0");
    EXPECT_EQ(calls[3], "MsiFormatRecordW 29");
    EXPECT_EQ(calls[4].rfind("MsiCloseHandle ", 0), 0u) << calls[4];
}

TEST_F(InstallerServices, FormatTextOfEmptyTextCallsNothing) {
    standin::ClearCallLog();
    EXPECT_EQ(FormatText(session_, L""), L"");
    EXPECT_TRUE(standin::CallLog().empty());
}

TEST_F(InstallerServices, FormatTextFailuresGiveEmptyTextAndCloseTheRecord) {
    const struct {
        const char* name;
        const char* function;
        int nth;
    } cases[] = {
        {"record not created", "MsiCreateRecord", 1},
        {"template not set", "MsiRecordSetStringW", 1},
        {"probe fails", "MsiFormatRecordW", 1},
        {"read fails", "MsiFormatRecordW", 2},
    };
    for (const auto& c : cases) {
        standin::ResetAll();
        session_ = standin::CreateSession();
        standin::SetSessionProperty(session_, L"P", L"value");
        standin::FailCall(c.function, c.nth);
        EXPECT_EQ(FormatText(session_, L"[P]"), L"") << "case: " << c.name;
        EXPECT_EQ(standin::OpenHandleCount(), 0u) << "case: " << c.name;
    }
}

TEST_F(InstallerServices, FormatTextOnInvalidHandleIsEmpty) {
    EXPECT_EQ(FormatText(session_ + 1000, L"plain"), L"");
}

TEST_F(InstallerServices, ScheduleActionCapturesTheDataAndClearsTheProperty) {
    standin::SetSessionProperty(session_, L"QX_MorvaneConfig", L"data");
    EXPECT_TRUE(ScheduleAction(session_, L"QX_MorvaneConfig"));
    const auto script = standin::ScriptOf(session_);
    ASSERT_EQ(script.size(), 1u);
    EXPECT_EQ(script[0].name, L"QX_MorvaneConfig");
    EXPECT_EQ(script[0].customActionData, L"data");
    EXPECT_FALSE(standin::HasSessionProperty(session_, L"QX_MorvaneConfig"));
}

TEST_F(InstallerServices, ScheduleActionThatFailsKeepsTheProperty) {
    standin::SetSessionProperty(session_, L"QX_MorvaneConfig", L"data");
    standin::FailCall("MsiDoActionW");
    EXPECT_FALSE(ScheduleAction(session_, L"QX_MorvaneConfig"));
    EXPECT_TRUE(standin::ScriptOf(session_).empty());
    EXPECT_EQ(standin::SessionProperty(session_, L"QX_MorvaneConfig"), L"data");
    EXPECT_TRUE(standin::CallsOf("MsiSetPropertyW").empty());
}

TEST_F(InstallerServices, ScheduleActionReportsAFailedClear) {
    standin::SetSessionProperty(session_, L"QX_MorvaneCommit", L"data");
    standin::FailCall("MsiSetPropertyW");
    EXPECT_FALSE(ScheduleAction(session_, L"QX_MorvaneCommit"));
    EXPECT_EQ(standin::ScriptOf(session_).size(), 1u);
}

TEST_F(InstallerServices, AcquireDatabaseOfAnInstallerHandleOwnsTheActiveDatabase) {
    {
        const DatabaseHandle database = AcquireDatabase(session_);
        EXPECT_NE(database.Get(), 0u);
        EXPECT_TRUE(database.IsOwned());
        EXPECT_EQ(MsiGetDatabaseState(database.Get()), MSIDBSTATE_WRITE);
        EXPECT_EQ(standin::OpenHandleCount(), 1u);
    }
    EXPECT_EQ(standin::OpenHandleCount(), 0u);
}

TEST_F(InstallerServices, AcquireDatabaseOfADatabaseHandleBorrowsIt) {
    const MSIHANDLE handle = standin::CreateDatabase();
    {
        const DatabaseHandle database = AcquireDatabase(handle);
        EXPECT_EQ(database.Get(), handle);
        EXPECT_FALSE(database.IsOwned());
    }
    EXPECT_TRUE(standin::IsHandleOpen(handle));
    EXPECT_TRUE(standin::CallsOf("MsiGetActiveDatabase").empty());
    MsiCloseHandle(handle);
}

TEST_F(InstallerServices, AcquireDatabaseWithoutDatabaseGivesNone) {
    standin::FailCall("MsiGetActiveDatabase");
    const DatabaseHandle database = AcquireDatabase(session_);
    EXPECT_EQ(database.Get(), 0u);
    EXPECT_FALSE(database.IsOwned());
    standin::ClearCallLog();
}

}  // namespace
}  // namespace morvane
