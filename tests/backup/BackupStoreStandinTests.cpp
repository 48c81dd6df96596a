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
        EXPECT_FALSE(WriteRecordEntry(L"C:\\a.txt", L"*", kProduct)) << "case: " << c.name;
        EXPECT_TRUE(standin::RegistryValueNames(kProductKey).empty()) << "case: " << c.name;
        EXPECT_EQ(standin::OpenRegistryHandles(), 0) << "case: " << c.name;
    }
    EXPECT_TRUE(WriteRecordEntry(L"C:\\a.txt", L"*", kProduct));
    EXPECT_EQ(standin::OpenRegistryHandles(), 0);
}

TEST(BackupStoreStandin, RemovalClosesEveryKeyItOpens) {
    WriteRecordEntry(L"C:\\a.txt", L"*", kProduct);
    WriteRecordEntry(L"C:\\a.txt", L"*", L"{Other}");
    DeleteRecordEntry(L"C:\\a.txt", kProduct);
    RemoveRecordIfEmpty(kProduct);
    EXPECT_EQ(standin::OpenRegistryHandles(), 0);
    EXPECT_FALSE(standin::RegistryKeyExists(kProductKey));
    // The deletion is attempted on every level, each refusing what has content.
    EXPECT_EQ(standin::CallsOf("RegDeleteKeyW").size(), 4u);
}

TEST(BackupStoreStandin, WhatCannotBeReadStaysInTheRecord) {
    // An entry whose data cannot be read now is left out of the list, so no
    // rollback or commit forgets it, and its record is not removed.
    WriteRecordEntry(L"C:\\a.txt", L"C:\\a.txt.back", kProduct);
    WriteRecordEntry(L"C:\\b.txt", L"*", kProduct);
    standin::FailCall("RegEnumValueW", 1);  // the first value, with its data
    const std::vector<FileEntry> entries = ReadRecordEntries(kProduct);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Path, L"C:\\b.txt");
    DeleteRecordEntry(L"C:\\b.txt", kProduct);
    RemoveRecordIfEmpty(kProduct);
    EXPECT_EQ(standin::RegistryValueNames(kProductKey), std::vector<std::wstring>{L"C:\\a.txt"});

    // A record whose entries cannot be counted is not removed either.
    DeleteRecordEntry(L"C:\\a.txt", kProduct);
    standin::FailCall("RegQueryInfoKeyW");
    RemoveRecordIfEmpty(kProduct);
    EXPECT_TRUE(standin::RegistryKeyExists(kProductKey));
    EXPECT_EQ(standin::OpenRegistryHandles(), 0);
}

TEST(BackupStoreStandin, ALookUpThatFailsIsNotAMissingEntry) {
    WriteRecordEntry(L"C:\\a.txt", L"C:\\a.txt.back", kProduct);
    struct Case {
        const char* name;
        const char* failing;
        int nth;
    };
    // Data longer than the first read's room is read again whole.
    WriteRecordEntry(L"C:\\long.txt", L"C:\\" + std::wstring(2000, L'x') + L".back", kProduct);
    const Case cases[] = {{"the key", "RegCreateKeyExW", 1},
                          {"the value", "RegQueryValueExW", 1},
                          {"the long value's second read", "RegQueryValueExW", 2}};
    for (const Case& c : cases) {
        standin::FailCall(c.failing, c.nth);
        FileEntry entry;
        const wchar_t* name = c.nth == 2 ? L"C:\\long.txt" : L"C:\\a.txt";
        EXPECT_EQ(LookUpRecordEntry(name, kProduct, entry), RecordLookup::Unreadable)
            << "case: " << c.name;
        EXPECT_EQ(standin::OpenRegistryHandles(), 0) << "case: " << c.name;
    }
}

// Opened, the record's key is opened once for any number of files, and each
// look-up and each write is one call; the one-shot forms open and close the
// key for each operation.
TEST(BackupStoreStandin, AnOpenedRecordOpensTheKeyOnceAndReadsEachValueInOneCall) {
    constexpr int kFiles = 10;
    const auto name = [](int i) { return L"C:\\f" + std::to_wstring(i) + L".txt"; };
    {
        ProductRecord record(kProduct);
        for (int i = 0; i < kFiles; ++i) {
            FileEntry entry;
            ASSERT_EQ(record.LookUp(name(i), entry), RecordLookup::Absent);
            ASSERT_TRUE(record.Write(name(i), L"C:\\f.back"));
        }
        EXPECT_EQ(standin::OpenRegistryHandles(), 1);
        EXPECT_EQ(record.ReadAll().size(), static_cast<std::size_t>(kFiles));
        // Another product's record is opened for the one operation.
        EXPECT_TRUE(WriteRecordEntry(name(0), L"*", L"{Other}"));
        EXPECT_EQ(standin::OpenRegistryHandles(), 1);
    }
    EXPECT_EQ(standin::OpenRegistryHandles(), 0);
    EXPECT_EQ(standin::CallsOf("RegCreateKeyExW").size(), 2u);
    EXPECT_EQ(standin::CallsOf("RegOpenKeyExW").size(), 0u);
    EXPECT_EQ(standin::CallsOf("RegQueryValueExW").size(), static_cast<std::size_t>(kFiles));
    EXPECT_EQ(standin::CallsOf("RegSetValueExW").size(), static_cast<std::size_t>(kFiles + 1));
    // Each value with its data, and the call that finds no more.
    EXPECT_EQ(standin::CallsOf("RegEnumValueW").size(), static_cast<std::size_t>(kFiles + 1));

    standin::ClearCallLog();
    FileEntry entry;
    EXPECT_EQ(LookUpRecordEntry(name(0), kProduct, entry), RecordLookup::Present);
    EXPECT_TRUE(WriteRecordEntry(name(0), L"*", kProduct));
    EXPECT_EQ(standin::OpenRegistryHandles(), 0);
    EXPECT_EQ(standin::CallsOf("RegCreateKeyExW").size(), 2u);
}

}  // namespace
}  // namespace morvane
