#include <gtest/gtest.h>

#include "backup/BackupStore.h"
#include "registry/RegistryApi.h"
#include "support/TestFiles.h"
#include "support/TestRegistry.h"

namespace morvane {
namespace {

using test::Narrow;

const std::wstring kVelmora = L"Software\\Velmora";
const std::wstring kOstrakit = kVelmora + L"\\Ostrakit";
const std::wstring kConfig = kOstrakit + L"\\Morvane Config";
const std::wstring kProduct = L"{11111111-2222-3333-4444-555555555555}";
const std::wstring kOther = L"{99999999-8888-7777-6666-555555555555}";
const std::wstring kProductKey = kConfig + L"\\" + kProduct;
const std::wstring kOtherKey = kConfig + L"\\" + kOther;

class BackupStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { test::DeleteRegistryTree(kVelmora); }
    void TearDown() override { test::DeleteRegistryTree(kVelmora); }
};

TEST_F(BackupStoreTest, FirstWriteCreatesTheWholePathAndAStringWithItsNul) {
    EXPECT_EQ(Narrow(kBackupStoreBasePath), "Software\\Velmora\\Ostrakit\\Morvane Config\\");
    EXPECT_TRUE(WriteRecordEntry(L"C:\\app\\a.txt", L"C:\\app\\a.txt.back|1", kProduct));
    test::TestRegistryValue value;
    ASSERT_TRUE(test::GetRegistryValue(kProductKey, L"C:\\app\\a.txt", value));
    EXPECT_EQ(value.type, static_cast<std::uint32_t>(REG_SZ));
    const std::wstring data = L"C:\\app\\a.txt.back|1";
    EXPECT_EQ(value.data.size(), (data.size() + 1) * 2);
    EXPECT_EQ(test::RegistryText(kProductKey, L"C:\\app\\a.txt"), data);
    EXPECT_EQ(value.data[value.data.size() - 2], 0);
    EXPECT_EQ(value.data.back(), 0);
    EXPECT_TRUE(test::RegistrySubkeyNames(kProductKey).empty());
}

TEST_F(BackupStoreTest, SecondWriteOfANameReplacesItsData) {
    WriteRecordEntry(L"C:\\app\\a.txt", L"C:\\app\\a.txt.back", kProduct);
    WriteRecordEntry(L"C:\\app\\b.txt", L"*", kProduct);
    WriteRecordEntry(L"C:\\app\\a.txt", L"C:\\app\\a_1.txt.back", kProduct);
    const std::vector<std::wstring> names = test::RegistryValueNames(kProductKey);
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(Narrow(test::RegistryText(kProductKey, L"C:\\app\\a.txt")), "C:\\app\\a_1.txt.back");
    EXPECT_EQ(Narrow(test::RegistryText(kProductKey, L"C:\\app\\b.txt")), "*");
}

TEST_F(BackupStoreTest, RemovalDeletesOnlyKeysLeftWithoutContent) {
    struct Case {
        const char* name;
        bool entryLeft;  // an entry of the product is still recorded
        bool otherProduct;
        bool ostrakitSibling;  // another subkey of Ostrakit
        bool ostrakitValue;    // a value of Ostrakit
        bool velmoraValue;     // a value of Velmora
        bool productRemains, configRemains, ostrakitRemains, velmoraRemains;
    };
    const Case cases[] = {
        {"last product", false, false, false, false, false, false, false, false, false},
        {"an entry is left", true, false, false, false, false, true, true, true, true},
        {"another product", false, true, false, false, false, false, true, true, true},
        {"Ostrakit holds another key", false, false, true, false, false, false, false, true, true},
        {"Ostrakit holds a value", false, false, false, true, false, false, false, true, true},
        {"Velmora holds a value", false, false, false, false, true, false, false, false, true},
    };
    // The same, whether the record's key is kept open or opened for each
    // step.
    for (const auto use : {ProductRecord::KeyUse::EachOperation, ProductRecord::KeyUse::KeptOpen})
        for (const Case& c : cases) {
            ProductRecord record(kProduct, use);
            test::DeleteRegistryTree(kVelmora);
            record.Write(L"C:\\a.txt", L"C:\\a.txt.back");
            record.Write(L"C:\\b.txt", L"*");
            if (c.otherProduct) WriteRecordEntry(L"C:\\c.txt", L"*", kOther);
            if (c.ostrakitSibling) test::CreateRegistryKey(kOstrakit + L"\\Other Tool");
            if (c.ostrakitValue) test::SetRegistryText(kOstrakit, L"Setting", REG_SZ, L"1");
            if (c.velmoraValue) test::SetRegistryText(kVelmora, L"Setting", REG_SZ, L"1");

            EXPECT_TRUE(record.Delete(L"C:\\a.txt")) << "case: " << c.name;
            if (!c.entryLeft) {
                EXPECT_TRUE(record.Delete(L"C:\\B.TXT")) << "case: " << c.name;
            }
            record.RemoveIfEmpty();

            EXPECT_EQ(test::RegistryKeyExists(kProductKey), c.productRemains) << "case: " << c.name;
            EXPECT_EQ(test::RegistryKeyExists(kConfig), c.configRemains) << "case: " << c.name;
            EXPECT_EQ(test::RegistryKeyExists(kOstrakit), c.ostrakitRemains) << "case: " << c.name;
            EXPECT_EQ(test::RegistryKeyExists(kVelmora), c.velmoraRemains) << "case: " << c.name;
            EXPECT_TRUE(test::RegistryKeyExists(L"Software")) << "case: " << c.name;
            if (c.entryLeft) {
                EXPECT_EQ(test::RegistryValueNames(kProductKey),
                          std::vector<std::wstring>{L"C:\\b.txt"})
                    << "case: " << c.name;
            }
            if (c.otherProduct) {
                EXPECT_EQ(Narrow(test::RegistryText(kOtherKey, L"C:\\c.txt")), "*")
                    << "case: " << c.name;
            }
        }
    // Deleting an entry that is not there is no failure.
    EXPECT_TRUE(DeleteRecordEntry(L"C:\\never.txt", kProduct));
}

TEST_F(BackupStoreTest, LookUpDecodesBackupPathAndKeepMarker) {
    struct Case {
        const char* name;
        std::uint32_t type;
        std::wstring data;
        std::wstring backupPath;
        bool keep;
    };
    const Case cases[] = {
        {"kept backup", REG_SZ, L"C:\\app\\a.txt.back|1", L"C:\\app\\a.txt.back", true},
        {"backup not kept", REG_SZ, L"C:\\app\\a.txt.back", L"C:\\app\\a.txt.back", false},
        {"created file", REG_SZ, L"*", L"*", false},
        // Only the presence of the separator counts, not what follows it.
        {"lone separator", REG_SZ, L"x|", L"x", true},
        {"several separators", REG_SZ, L"a|b|c", L"a", true},
        {"expandable string, unexpanded", REG_EXPAND_SZ, L"%TEMP%\\a.back", L"%TEMP%\\a.back",
         false},
    };
    for (const Case& c : cases) {
        test::SetRegistryText(kProductKey, L"C:\\app\\a.txt", c.type, c.data);
        FileEntry entry;
        entry.KeepBackup = !c.keep;
        // Names are found without regard to letter case, as the registry has them.
        EXPECT_EQ(LookUpRecordEntry(L"c:\\APP\\a.txt", kProduct, entry), RecordLookup::Present)
            << "case: " << c.name;
        EXPECT_EQ(Narrow(entry.BackupPath), Narrow(c.backupPath)) << "case: " << c.name;
        EXPECT_EQ(entry.KeepBackup, c.keep) << "case: " << c.name;
    }
}

TEST_F(BackupStoreTest, LookUpTellsAMissingEntryFromOneThatNamesNoBackup) {
    test::SetRegistryBytes(kProductKey, L"C:\\dword.txt", REG_DWORD, {1, 0, 0, 0});
    test::SetRegistryBytes(kProductKey, L"C:\\empty.txt", REG_SZ, {});
    test::SetRegistryText(kProductKey, L"C:\\nul.txt", REG_SZ, L"");
    for (const wchar_t* name : {L"C:\\dword.txt", L"C:\\empty.txt", L"C:\\nul.txt"}) {
        FileEntry entry;
        entry.BackupPath = L"old";
        entry.KeepBackup = true;
        EXPECT_EQ(LookUpRecordEntry(name, kProduct, entry), RecordLookup::Present)
            << "case: " << Narrow(name);
        EXPECT_TRUE(entry.BackupPath.empty()) << "case: " << Narrow(name);
        EXPECT_FALSE(entry.KeepBackup) << "case: " << Narrow(name);
    }
    FileEntry untouched;
    untouched.BackupPath = L"b";
    EXPECT_EQ(LookUpRecordEntry(L"C:\\missing.txt", kProduct, untouched), RecordLookup::Absent);
    EXPECT_EQ(LookUpRecordEntry(L"C:\\dword.txt", kOther, untouched), RecordLookup::Absent);
    EXPECT_EQ(untouched.BackupPath, L"b");
}

TEST_F(BackupStoreTest, ReadAllRecordsListsEveryEntryWhateverTheLengthOfItsPath) {
    EXPECT_TRUE(ReadRecordEntries(kProduct).empty());

    // Names in creation order and in name order alike (see RegistryKeyTests).
    const std::wstring longName = L"C:\\c" + std::wstring(256, L'x');
    ASSERT_EQ(longName.size(), 260u);
    WriteRecordEntry(L"C:\\a.txt", L"C:\\a.txt.back|1", kProduct);
    WriteRecordEntry(L"C:\\b.txt", L"*", kProduct);
    WriteRecordEntry(longName, L"\\\\?\\C:\\c.back", kProduct);
    WriteRecordEntry(L"C:\\d.txt", L"*", kProduct);
    WriteRecordEntry(L"C:\\z.txt", L"*", kOther);
    // Not a string: not this store's to act on, and left out.
    test::SetRegistryBytes(kProductKey, L"C:\\e.txt", REG_DWORD, {1, 0, 0, 0});
    const std::vector<FileEntry> entries = ReadRecordEntries(kProduct);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(Narrow(entries[0].Path), "C:\\a.txt");
    EXPECT_EQ(Narrow(entries[0].BackupPath), "C:\\a.txt.back");
    EXPECT_TRUE(entries[0].KeepBackup);
    EXPECT_EQ(Narrow(entries[1].Path), "C:\\b.txt");
    EXPECT_EQ(Narrow(entries[1].BackupPath), "*");
    EXPECT_FALSE(entries[1].KeepBackup);
    EXPECT_EQ(entries[2].Path, longName);
    EXPECT_EQ(Narrow(entries[2].BackupPath), "\\\\?\\C:\\c.back");
    EXPECT_EQ(Narrow(entries[3].Path), "C:\\d.txt");
}

// An opened record's key goes when the record is removed; what it writes
// next opens it again, and lands in the registry rather than in the deleted
// key.
TEST_F(BackupStoreTest, AnOpenedRecordWritesOnAfterItsKeyWasRemoved) {
    ProductRecord record(kProduct);
    ASSERT_TRUE(record.Write(L"C:\\a.txt", L"*"));
    ASSERT_TRUE(record.Delete(L"C:\\a.txt"));
    record.RemoveIfEmpty();
    ASSERT_FALSE(test::RegistryKeyExists(kConfig));
    EXPECT_TRUE(record.Write(L"C:\\b.txt", L"C:\\b.txt.back"));
    EXPECT_EQ(Narrow(test::RegistryText(kProductKey, L"C:\\b.txt")), "C:\\b.txt.back");
    FileEntry entry;
    EXPECT_EQ(record.LookUp(L"C:\\b.txt", entry), RecordLookup::Present);
    EXPECT_EQ(Narrow(entry.BackupPath), "C:\\b.txt.back");
    ASSERT_EQ(record.ReadAll().size(), 1u);
}

// The whole record goes at once only while it holds exactly the entries its
// caller read: a value added since, or one that is no entry, keeps it.
TEST_F(BackupStoreTest, TheWholeRecordGoesOnlyWhenItHoldsTheEntriesRead) {
    struct Case {
        const char* name;
        bool held;
        bool addedSince;
        bool notAString;
        bool otherProduct;
        bool removed;
    };
    const Case cases[] = {
        {"the entries read", false, false, false, false, true},
        {"the entries read, held", true, false, false, false, true},
        {"another product stays", true, false, false, true, true},
        {"an entry added since", true, true, false, false, false},
        {"a value that is no entry", false, false, true, false, false},
    };
    for (const Case& c : cases) {
        test::DeleteRegistryTree(kVelmora);
        ProductRecord record(kProduct, c.held ? ProductRecord::KeyUse::KeptOpen
                                              : ProductRecord::KeyUse::EachOperation);
        record.Write(L"C:\\a.txt", L"C:\\a.txt.back");
        record.Write(L"C:\\b.txt", L"*");
        if (c.otherProduct) WriteRecordEntry(L"C:\\c.txt", L"*", kOther);
        if (c.notAString) {
            test::SetRegistryBytes(kProductKey, L"C:\\e.txt", REG_DWORD, {1, 0, 0, 0});
        }
        const std::size_t read = record.ReadAll().size();
        EXPECT_EQ(read, 2u) << "case: " << c.name;
        if (c.addedSince) record.Write(L"C:\\d.txt", L"*");

        EXPECT_EQ(record.RemoveWhole(read), c.removed) << "case: " << c.name;
        EXPECT_EQ(test::RegistryKeyExists(kProductKey), !c.removed) << "case: " << c.name;
        // The parents go as they do once the record is empty.
        EXPECT_EQ(test::RegistryKeyExists(kConfig), !c.removed || c.otherProduct)
            << "case: " << c.name;
        EXPECT_EQ(test::RegistryKeyExists(kVelmora), !c.removed || c.otherProduct)
            << "case: " << c.name;
        if (!c.removed) {
            EXPECT_EQ(Narrow(test::RegistryText(kProductKey, L"C:\\b.txt")), "*")
                << "case: " << c.name;
        }
        if (c.otherProduct) {
            EXPECT_EQ(Narrow(test::RegistryText(kOtherKey, L"C:\\c.txt")), "*")
                << "case: " << c.name;
        }
    }
}

}  // namespace
}  // namespace morvane
