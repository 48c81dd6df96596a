#include <gtest/gtest.h>

#include "backup/BackupStore.h"
#include "standin/Faults.h"
#include "standin/RegistryControl.h"
#include "support/TestRegistry.h"

namespace morvane {
namespace {

const std::wstring kProduct = L"{P}";
const std::wstring kProductKey = test::BackupRecordKey(kProduct);

TEST(BackupStoreStandin, WriteAnswersWhetherTheValueWasWritten) {
    struct Case {
        const char* name;
        const char* failing;
    };
    const Case cases[] = {{"key cannot be created", "RegCreateKeyExW"},
                          {"value cannot be set", "RegSetValueExW"}};
    for (const Case& c : cases) {
        standin::FailCall(c.failing);
        EXPECT_FALSE(WriteRecord(L"C:\\a.txt", L"*", kProduct)) << "case: " << c.name;
        EXPECT_TRUE(standin::RegistryValueNames(kProductKey).empty()) << "case: " << c.name;
        EXPECT_EQ(standin::OpenRegistryHandles(), 0) << "case: " << c.name;
    }
    EXPECT_TRUE(WriteRecord(L"C:\\a.txt", L"*", kProduct));
    EXPECT_EQ(standin::OpenRegistryHandles(), 0);
}

TEST(BackupStoreStandin, RemovalClosesEveryKeyItOpens) {
    WriteRecord(L"C:\\a.txt", L"*", kProduct);
    WriteRecord(L"C:\\a.txt", L"*", L"{Other}");
    DeleteRecord(L"C:\\a.txt", kProduct);
    RemoveBackupRecord(kProduct);
    EXPECT_EQ(standin::OpenRegistryHandles(), 0);
    EXPECT_FALSE(standin::RegistryKeyExists(kProductKey));
    // The deletion is attempted on every level, each refusing what has content.
    EXPECT_EQ(standin::CallsOf("RegDeleteKeyW").size(), 4u);
}

TEST(BackupStoreStandin, WhatCannotBeReadStaysInTheRecord) {
    // An entry whose data cannot be read now is left out of the list, so no
    // rollback or commit forgets it, and its record is not removed.
    WriteRecord(L"C:\\a.txt", L"C:\\a.txt.back", kProduct);
    WriteRecord(L"C:\\b.txt", L"*", kProduct);
    standin::FailCall("RegQueryValueExW", 2);  // the data of the first value
    const std::vector<FileEntry> entries = ReadAllRecords(kProduct);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Path, L"C:\\b.txt");
    DeleteRecord(L"C:\\b.txt", kProduct);
    RemoveBackupRecord(kProduct);
    EXPECT_EQ(standin::RegistryValueNames(kProductKey), std::vector<std::wstring>{L"C:\\a.txt"});

    // A record whose entries cannot be counted is not removed either.
    DeleteRecord(L"C:\\a.txt", kProduct);
    standin::FailCall("RegQueryInfoKeyW");
    RemoveBackupRecord(kProduct);
    EXPECT_TRUE(standin::RegistryKeyExists(kProductKey));
    EXPECT_EQ(standin::OpenRegistryHandles(), 0);
}

TEST(BackupStoreStandin, ALookUpThatFailsIsNotAMissingEntry) {
    WriteRecord(L"C:\\a.txt", L"C:\\a.txt.back", kProduct);
    struct Case {
        const char* name;
        const char* failing;
        int nth;
    };
    const Case cases[] = {{"the key", "RegCreateKeyExW", 1},
                          {"the value's size", "RegQueryValueExW", 1},
                          {"the value's data", "RegQueryValueExW", 3}};
    for (const Case& c : cases) {
        standin::FailCall(c.failing, c.nth);
        FileEntry entry;
        EXPECT_EQ(LookUpRecord(L"C:\\a.txt", kProduct, entry), RecordLookup::Unreadable)
            << "case: " << c.name;
        EXPECT_EQ(standin::OpenRegistryHandles(), 0) << "case: " << c.name;
    }
}

}  // namespace
}  // namespace morvane
