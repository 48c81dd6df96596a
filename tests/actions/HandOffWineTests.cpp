// The hand-off under Wine: TestMorvaneDataReader writes the test package's
// ActionData into CustomActionData of a real session, and the deferred exports
// run from exactly that text on real files and the real registry.
#include "actions/DeferredActions.h"
#include "actions/ImmediateActions.h"

#include "TestSession.h"
#include "support/TestFiles.h"
#include "support/TestRegistry.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace morvane {
namespace {

using test::FileExists;
using test::ReadBytes;

bool RecordExists() { return test::RegistryKeyExists(test::BackupRecordKey(test::kProductCode)); }

TEST(HandOffWine, DataReaderTextDrivesUpdateAndRollback) {
    const test::PackageSession session = test::OpenTestSession();
    ASSERT_NE(session.Get(), 0u);
    const std::wstring dir = test::PropertyOf(session.Get(), L"INSTALLDIR");
    ASSERT_FALSE(dir.empty());
    const std::wstring file = dir + L"settings.ini";
    const std::string before = "a=old\r\nb=beta\r\n";
    test::WriteBytes(file, before);

    ASSERT_EQ(TestMorvaneDataReader(session.Get()), 0u);
    // SET1 (*.ini in INSTALLDIR) with its two rules, in Order: "old" becomes
    // "x[y" (the formatted ReplacePattern), then "beta" (the formatted
    // FindPattern [QX_TEST_WORD]) becomes "new".
    ASSERT_EQ(OnMorvaneConfig(session.Get()), 0u);
    EXPECT_EQ(ReadBytes(file), "a=x[y\r\nb=new\r\n");
    EXPECT_EQ(ReadBytes(file + L".back"), before);
    EXPECT_TRUE(RecordExists());

    EXPECT_EQ(OnMorvaneRollback(session.Get()), 0u);
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_FALSE(FileExists(file + L".back"));
    EXPECT_FALSE(RecordExists());
    test::RemoveFile(file);
}

}  // namespace
}  // namespace morvane
