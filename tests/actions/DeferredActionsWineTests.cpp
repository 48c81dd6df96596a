// The deferred exports under Wine: inside a real msi.dll session (the test
// package, with CustomActionData set as the installer sets it for a deferred
// action), on real files and the real registry of the test prefix.
#include "actions/DeferredActions.h"

#include "model/FileSet.h"
#include "model/UpdateRule.h"
#include "support/ActionDataText.h"
#include "support/TestFiles.h"
#include "support/TestRegistry.h"
#include "TestSession.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane {
namespace {

using test::ReadBytes;
using test::WriteBytes;

// Runs the config, rollback and commit exports on an .ini and an .xml file and compares the
// results byte for byte. The fixture writes both files and builds one action data string, which a
// test hands to each export in turn. Every run opens its own session, so a rollback or commit
// finds the earlier update only through that string, the backups on disk and the registry record.
// The last test checks which system folder an update reaches.
const std::wstring kProduct = L"{0D5E4C3B-2A19-4876-9F5E-4D3C2B1A0987}";
// Must stay below kProduct, which it reads: constants of one source file are initialised in order
// of definition.
const std::wstring kRecordKey = test::BackupRecordKey(kProduct);

// Runs `action` in the test package's session with `data` as CustomActionData.
UINT RunWithData(UINT(__stdcall* action)(MSIHANDLE), const std::wstring& data) {
    const test::PackageSession session = test::OpenTestSession();
    if (session.Get() == 0) {
        ADD_FAILURE() << "the test package cannot be opened";
        // Nonzero, so a caller expecting 0 fails too. ASSERT_* cannot be used here, since it needs
        // a function returning void.
        return 0xFFFF;
    }
    EXPECT_EQ(MsiSetPropertyW(session.Get(), L"CustomActionData", data.c_str()), 0u);
    // The session handle stays open until the action has returned, as the local is destroyed only
    // after that.
    return action(session.Get());
}

class DeferredWine : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test::NewTestDirectory();
        WriteBytes(dir + L"app.ini", ini);
        WriteBytes(dir + L"conf\\data.xml", xml);
        // Only the Xml set is recursive, because data.xml lies one folder down, in conf.
        data = test::ActionDataText(
            {{L"Ini", L"*.ini", L"", dir, SetOption::ApplyOnInstall},
             {L"Xml", L"*.xml", L"", dir, SetOption::ApplyOnInstall | SetOption::Recursive}},
            {{L"Ini", L"Port=80", L"Port=8080", 0, 1, 0},
             {L"Xml", L"(o)ld", L"n$1w", RuleOption::RegularExpression, 1, 0}},
            kProduct);
    }

    // The lone E9 byte is not valid UTF-8, so the update has to carry it through unchanged.
    const std::string ini = "[Server]\r\nName=caf\xE9\r\nPort=80\r\n";
    // UTF-16LE: a 2-byte mark and six 2-byte characters make 14. The length is explicit because
    // the text would otherwise end at its first zero byte.
    const std::string xml = std::string("\xFF\xFE<\0o\0l\0d\0/\0>\0", 14);
    std::wstring dir;
    std::wstring data;
};

TEST_F(DeferredWine, ConfigThenRollbackLeavesEveryByteAsItWas) {
    ASSERT_EQ(RunWithData(OnMorvaneConfig, data), 0u);
    EXPECT_EQ(ReadBytes(dir + L"app.ini"), "[Server]\r\nName=caf\xE9\r\nPort=8080\r\n");
    // In the rule, $1 is the captured "o", so "old" becomes "now".
    EXPECT_EQ(ReadBytes(dir + L"conf\\data.xml"), std::string("\xFF\xFE<\0n\0o\0w\0/\0>\0", 14));
    EXPECT_EQ(ReadBytes(dir + L"app.ini.back"), ini);
    EXPECT_TRUE(test::RegistryKeyExists(kRecordKey));

    EXPECT_EQ(RunWithData(OnMorvaneRollback, data), 0u);
    EXPECT_EQ(ReadBytes(dir + L"app.ini"), ini);
    EXPECT_EQ(ReadBytes(dir + L"conf\\data.xml"), xml);
    EXPECT_FALSE(test::FileExists(dir + L"app.ini.back"));
    EXPECT_FALSE(test::FileExists(dir + L"conf\\data.xml.back"));
    EXPECT_FALSE(test::RegistryKeyExists(kRecordKey));
}

TEST_F(DeferredWine, ConfigThenCommitKeepsTheNewTextAndDropsTheBackups) {
    ASSERT_EQ(RunWithData(OnMorvaneConfig, data), 0u);
    EXPECT_EQ(RunWithData(OnMorvaneCommit, data), 0u);
    EXPECT_EQ(ReadBytes(dir + L"app.ini"), "[Server]\r\nName=caf\xE9\r\nPort=8080\r\n");
    EXPECT_FALSE(test::FileExists(dir + L"app.ini.back"));
    EXPECT_FALSE(test::RegistryKeyExists(kRecordKey));
}

// A 32-bit process on 64-bit Windows sees System32 redirected to SysWOW64;
// the update must reach the folder the package names.
TEST(DeferredWineRedirection, SystemFolderIsTheSixtyFourBitOne) {
    const std::wstring native = L"C:\\Windows\\Sysnative\\";
    if (!test::DirectoryExists(native)) GTEST_SKIP() << "not a 64-bit prefix";
    const std::wstring name = L"morvane-redirect-test.ini";
    WriteBytes(native + name, "site=alpha\r\n");
    // Both copies start out equal, so the one that changes shows where the update went.
    WriteBytes(L"C:\\Windows\\SysWOW64\\" + name, "site=alpha\r\n");

    const std::wstring data = test::ActionDataText(
        {{L"Sys", name, L"", L"C:\\Windows\\System32", SetOption::ApplyOnInstall}},
        {{L"Sys", L"alpha", L"omega", 0, 1, 0}}, kProduct, L"1");
    EXPECT_EQ(RunWithData(OnMorvaneConfig, data), 0u);

    EXPECT_EQ(ReadBytes(native + name), "site=omega\r\n");
    EXPECT_EQ(ReadBytes(L"C:\\Windows\\SysWOW64\\" + name), "site=alpha\r\n");
    test::RemoveFile(native + name);
    test::RemoveFile(L"C:\\Windows\\SysWOW64\\" + name);
}

}  // namespace
}  // namespace morvane
