// The whole hand-off on the stand-in installer: OnMorvaneInstall on a session
// whose database holds both tables, then each action it scheduled run as a
// script action with the CustomActionData it captured, ending in a committed
// install or in a rolled-back one.
#include "actions/DeferredActions.h"
#include "actions/ImmediateActions.h"
#include "model/FileSet.h"

#include "standin/MsiConditionsControl.h"
#include "standin/MsiControl.h"
#include "standin/RegistryControl.h"
#include "support/TestFiles.h"
#include "support/TestRegistry.h"

#include "TestSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

using standin::MsiCell;
using test::EntriesOf;
using test::FileExists;
using test::Narrow;
using test::ReadBytes;
using test::WriteBytes;

const wchar_t* const kProduct = L"{5A1C9E3B-7D24-4F86-A0B2-C3D4E5F60718}";
const std::string kAnsiBefore = "name=old\r\nother=OLD value\r\n";
const std::string kAnsiAfter = "name=new\r\nother=new value\r\n";
// "old" and "new" in UTF-16LE with a byte-order mark.
const std::string kUtf16Before("\xFF\xFEo\0l\0d\0", 8);
const std::string kUtf16After("\xFF\xFEn\0e\0w\0", 8);

class FullCycle : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = test::NewTestDirectory();
        WriteBytes(dir_ + L"a.ini", kAnsiBefore);
        WriteBytes(dir_ + L"b.ini", kUtf16Before);
        WriteBytes(dir_ + L"c.txt", "old");  // outside the set's mask

        const MSIHANDLE install = standin::CreateSession();
        standin::SetSessionProperty(install, L"ProductCode", kProduct);
        standin::SetSessionProperty(install, L"APPDIR", dir_);
        standin::SetComponentState(install, L"Comp1", INSTALLSTATE_ABSENT, INSTALLSTATE_LOCAL);
        standin::SetComponentState(install, L"Comp2", INSTALLSTATE_ABSENT, INSTALLSTATE_UNKNOWN);
        test::CreateSetTable(install, L"s72");
        standin::InsertRow(
            install, L"QX_MorvaneSet",
            {L"SET1", L"Comp1", L"*.ini", MsiCell::Null(), L"APPDIR", SetOption::ApplyOnInstall});
        // Its component is not being installed: the filter drops it.
        standin::InsertRow(
            install, L"QX_MorvaneSet",
            {L"SET2", L"Comp2", L"*.txt", MsiCell::Null(), L"APPDIR", SetOption::ApplyOnInstall});
        test::CreateRuleTable(install);
        standin::InsertRow(install, L"QX_Morvane",
                           {L"SET1", 1, L"old", L"new", 0, MsiCell::Null()});
        standin::InsertRow(install, L"QX_Morvane",
                           {L"SET2", 1, L"old", L"new", 0, MsiCell::Null()});

        ASSERT_EQ(OnMorvaneInstall(install), 0u);
        script_ = standin::ScriptOf(install);
        ASSERT_EQ(script_.size(), 3u);
        ASSERT_EQ(Narrow(script_[2].name), "QX_MorvaneConfig");
    }

    // Runs the scheduled action `index` as the installer would: in a session of
    // its own whose CustomActionData is what the action captured.
    UINT Run(std::size_t index, standin::ScriptActionKind kind,
             UINT(__stdcall* action)(MSIHANDLE)) {
        const MSIHANDLE session = standin::CreateSession();
        standin::RunAsScriptAction(session, script_[index].customActionData, kind);
        return action(session);
    }

    std::wstring RecordKey() const { return test::BackupRecordKey(kProduct); }

    std::wstring dir_;
    std::vector<standin::ScheduledAction> script_;
};

TEST_F(FullCycle, UpdateThenCommit) {
    ASSERT_EQ(Run(2, standin::ScriptActionKind::Deferred, OnMorvaneConfig), 0u);
    EXPECT_EQ(ReadBytes(dir_ + L"a.ini"), kAnsiAfter);
    EXPECT_EQ(ReadBytes(dir_ + L"b.ini"), kUtf16After);
    EXPECT_EQ(ReadBytes(dir_ + L"c.txt"), "old") << "the dropped set changed nothing";
    EXPECT_EQ(ReadBytes(dir_ + L"a.ini.back"), kAnsiBefore);
    EXPECT_EQ(ReadBytes(dir_ + L"b.ini.back"), kUtf16Before);
    EXPECT_EQ(standin::RegistryValueNames(RecordKey()).size(), 2u);

    ASSERT_EQ(Run(1, standin::ScriptActionKind::Commit, OnMorvaneCommit), 0u);
    EXPECT_EQ(EntriesOf(dir_), (std::vector<std::wstring>{L"a.ini", L"b.ini", L"c.txt"}));
    EXPECT_EQ(ReadBytes(dir_ + L"a.ini"), kAnsiAfter);
    EXPECT_EQ(ReadBytes(dir_ + L"b.ini"), kUtf16After);
    EXPECT_FALSE(standin::RegistryKeyExists(RecordKey()));
}

TEST_F(FullCycle, UpdateThenRollback) {
    ASSERT_EQ(Run(2, standin::ScriptActionKind::Deferred, OnMorvaneConfig), 0u);
    ASSERT_EQ(ReadBytes(dir_ + L"a.ini"), kAnsiAfter);

    ASSERT_EQ(Run(0, standin::ScriptActionKind::Rollback, OnMorvaneRollback), 0u);
    EXPECT_EQ(EntriesOf(dir_), (std::vector<std::wstring>{L"a.ini", L"b.ini", L"c.txt"}));
    EXPECT_EQ(ReadBytes(dir_ + L"a.ini"), kAnsiBefore);
    EXPECT_EQ(ReadBytes(dir_ + L"b.ini"), kUtf16Before);
    EXPECT_EQ(ReadBytes(dir_ + L"c.txt"), "old");
    EXPECT_FALSE(standin::RegistryKeyExists(RecordKey()));
}

}  // namespace
}  // namespace morvane
