#include <gtest/gtest.h>

#include "backup/BackupStore.h"
#include "registry/RegistryApi.h"
#include "standin/Faults.h"
#include "standin/RegistryControl.h"
#include "support/TestFiles.h"
#include "support/TestRegistry.h"

namespace morvane {
namespace {

using test::Narrow;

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

// The look-ups of a pass: after ReadAllKeepingCopy a record answers from the
// copy it read, the same as the registry would, letter case aside as the
// registry compares names, and sees its own writes and deletions; it asks
// the registry again once it cannot vouch for the copy.
TEST(BackupStoreStandin, APassLooksEntriesUpInTheCopyItReadAsTheRegistryWould) {
    WriteRecordEntry(L"C:\\app\\a.txt", L"C:\\app\\a.txt.back|1", kProduct);
    WriteRecordEntry(L"C:\\app\\b.txt", L"*", kProduct);
    WriteRecordEntry(L"C:\\app\\\u0444\u0430\u0439\u043b.txt", L"C:\\x.back", kProduct);
    standin::SetRegistryValue(kProductKey, L"C:\\app\\n.txt", REG_DWORD, {7, 0, 0, 0});
    const wchar_t* const names[] = {
        L"C:\\app\\a.txt",
        L"c:\\APP\\A.TXT",                         // another letter case
        L"C:\\app\\b.txt",                         // a created-file marker
        L"C:\\app\\n.txt",                         // a value that holds no text
        L"C:\\APP\\\u0424\u0410\u0419\u041b.TXT",  // Cyrillic, in capitals
        L"C:\\app\\missing.txt",
    };
    // Each name as the registry answers it, then as the copy does.
    const auto sameAsTheRegistry = [&](ProductRecord& record, const std::string& when) {
        for (const wchar_t* name : names) {
            FileEntry asked;
            FileEntry copied;
            const RecordLookup registry = LookUpRecordEntry(name, kProduct, asked);
            standin::ClearCallLog();
            EXPECT_EQ(record.LookUp(name, copied), registry) << when << ": " << Narrow(name);
            EXPECT_TRUE(standin::CallsOf("RegQueryValueExW").empty())
                << when << ": " << Narrow(name);
            EXPECT_EQ(copied.BackupPath, asked.BackupPath) << when << ": " << Narrow(name);
            EXPECT_EQ(copied.KeepBackup, asked.KeepBackup) << when << ": " << Narrow(name);
        }
    };
    ProductRecord record(kProduct);
    EXPECT_EQ(record.ReadAllKeepingCopy().size(), 3u);
    sameAsTheRegistry(record, "as read");
    EXPECT_TRUE(record.Write(L"C:\\app\\missing.txt", L"*"));
    EXPECT_TRUE(record.Write(L"c:\\app\\B.TXT", L"C:\\app\\b.txt.back"));
    EXPECT_TRUE(record.Delete(L"C:\\APP\\a.txt"));
    sameAsTheRegistry(record, "after its own changes");

    // A write the registry refused may have changed anything: the registry
    // answers from then on.
    standin::FailCall("RegSetValueExW");
    EXPECT_FALSE(record.Write(L"C:\\app\\c.txt", L"*"));
    standin::ClearCallLog();
    FileEntry entry;
    EXPECT_EQ(record.LookUp(L"C:\\app\\c.txt", entry), RecordLookup::Absent);
    EXPECT_EQ(standin::CallsOf("RegQueryValueExW").size(), 1u);

    // So it does for a record that could not be read whole.
    ProductRecord partly(kProduct);
    standin::FailCall("RegEnumValueW", 1);
    EXPECT_EQ(partly.ReadAllKeepingCopy().size(), 2u);
    standin::ClearCallLog();
    EXPECT_EQ(partly.LookUp(L"C:\\app\\b.txt", entry), RecordLookup::Present);
    EXPECT_EQ(standin::CallsOf("RegQueryValueExW").size(), 1u);
}

}  // namespace
}  // namespace morvane
