#include <gtest/gtest.h>

#include "Backups.h"
#include "standin/Faults.h"
#include "standin/RegistryControl.h"
#include "support/TestFiles.h"
#include "support/TestRegistry.h"

namespace morvane {
namespace {

using test::FileExists;
using test::ReadBytes;
using test::WriteBytes;

const std::wstring kProduct = L"{P}";
const std::wstring kProductKey = test::BackupRecordKey(kProduct);

TEST(BackupsStandin, ACopyFailureOtherThanATakenNameEndsAtOnce) {
    const std::wstring dir = test::NewTestDirectory();
    WriteBytes(dir + L"a.txt", "x");
    FileEntry entry;
    entry.Path = dir + L"a.txt";
    standin::FailCall("CopyFileW", 1, -1);
    EXPECT_FALSE(CreateBackup(entry, kProduct));
    EXPECT_EQ(standin::CallsOf("CopyFileW").size(), 1u);
    EXPECT_TRUE(entry.BackupPath.empty());
    EXPECT_TRUE(standin::RegistryValueNames(kProductKey).empty());
}

TEST(BackupsStandin, ARecordThatCannotBeWrittenUndoesTheBackup) {
    struct Case {
        const char* name;
        const char* failing;
    };
    const Case cases[] = {{"product key", "RegCreateKeyExW"}, {"value", "RegSetValueExW"}};
    for (const Case& c : cases) {
        const std::wstring dir = test::NewTestDirectory();
        WriteBytes(dir + L"a.txt", "x");
        FileEntry changed;
        changed.Path = dir + L"a.txt";
        FileEntry created;
        created.Path = dir + L"new.txt";
        standin::FailCall(c.failing, 1, 2);
        EXPECT_FALSE(CreateBackup(changed, kProduct)) << "case: " << c.name;
        EXPECT_FALSE(RecordCreatedFile(created, kProduct)) << "case: " << c.name;
        EXPECT_TRUE(changed.BackupPath.empty()) << "case: " << c.name;
        EXPECT_TRUE(created.BackupPath.empty()) << "case: " << c.name;
        EXPECT_EQ(test::EntriesOf(dir), std::vector<std::wstring>{L"a.txt"}) << "case: " << c.name;
        EXPECT_EQ(ReadBytes(dir + L"a.txt"), "x") << "case: " << c.name;
        EXPECT_EQ(standin::OpenRegistryHandles(), 0) << "case: " << c.name;
    }
}

TEST(BackupsStandin, AFailedCopyBackKeepsTheBackup) {
    const std::wstring dir = test::NewTestDirectory();
    WriteBytes(dir + L"a.txt", "before");
    FileEntry entry;
    entry.Path = dir + L"a.txt";
    ASSERT_TRUE(CreateBackup(entry, kProduct));
    WriteBytes(dir + L"a.txt", "after");
    standin::FailCall("CopyFileW");
    Rollback(kProduct);
    EXPECT_EQ(ReadBytes(dir + L"a.txt"), "after");
    EXPECT_TRUE(FileExists(dir + L"a.txt.back"));
    EXPECT_FALSE(standin::RegistryKeyExists(kProductKey));
}

}  // namespace
}  // namespace morvane
