// The give-back store: its entries' format, the waits a running installation
// leaves for its commit, and the keys it removes once empty.
#include <gtest/gtest.h>

#include "backup/BackupStore.h"
#include "backup/GiveBackStore.h"
#include "support/TestFiles.h"
#include "support/TestRegistry.h"

namespace morvane {
namespace {

using test::Narrow;

const std::wstring kVelmora = L"Software\\Velmora";
const std::wstring kProduct = L"{11111111-2222-3333-4444-555555555555}";
const std::wstring kStoreKey = L"Software\\Velmora\\Ostrakit\\Morvane Given Back\\" + kProduct;
const std::wstring kHashA(64, L'a');
const std::wstring kHashB(64, L'b');

class GiveBackStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { test::DeleteRegistryTree(kVelmora); }
    void TearDown() override { test::DeleteRegistryTree(kVelmora); }
};

GiveBackEntry Changed(const std::wstring& path, const std::wstring& setKey) {
    GiveBackEntry entry;
    entry.Path = path;
    entry.BackupPath = path + L".back";
    entry.OriginalHash = kHashA;
    entry.LeftHash = kHashB;
    entry.SetKey = setKey;
    return entry;
}

TEST(GiveBackFormat, EntriesRoundTripAndMalformedDataIsRefused) {
    GiveBackEntry created;
    created.Path = L"C:\\p\\made.txt";
    created.BackupPath = L"*";
    created.LeftHash = kHashB;
    created.CreatedAs = L"0000abcd-0000000000000012";
    created.SetKey = L"Odd|Key";
    const GiveBackEntry changed = Changed(L"C:\\p\\a.ini", L"Shared");
    for (const GiveBackEntry& entry : {created, changed}) {
        const std::wstring data = GiveBackDataOf(entry);
        GiveBackEntry back;
        ASSERT_TRUE(GiveBackEntryOf(entry.Path, data, back)) << Narrow(data);
        EXPECT_EQ(back.BackupPath, entry.BackupPath);
        EXPECT_EQ(back.OriginalHash, entry.OriginalHash);
        EXPECT_EQ(back.LeftHash, entry.LeftHash);
        EXPECT_EQ(back.CreatedAs, entry.CreatedAs);
        EXPECT_EQ(back.SetKey, entry.SetKey);
        EXPECT_EQ(back.Created(), entry.BackupPath == L"*");
    }
    EXPECT_EQ(Narrow(GiveBackDataOf(changed)),
              Narrow(L"C:\\p\\a.ini.back|" + kHashA + L"|" + kHashB + L"||Shared"));
    GiveBackEntry untouched = changed;
    const wchar_t* const refused[] = {
        L"",                           // nothing
        L"C:\\p\\a.ini.back|x|y",      // too few fields
        L"|x|y||Set",                  // no backup
        L"C:\\p\\a.ini.back|x|||Set",  // nothing of what the installation left
        L"C:\\p\\a.ini.back||y||Set",  // a changed file without its original's hash
    };
    for (const wchar_t* data : refused) {
        EXPECT_FALSE(GiveBackEntryOf(L"C:\\p\\a.ini", data, untouched)) << Narrow(data);
        EXPECT_EQ(untouched.SetKey, L"Shared");
    }
}

// What an installation stages is no entry until its commit carries it out;
// a rollback drops it and the committed entry stands as it was.
TEST_F(GiveBackStoreTest, StagedEntriesWaitForCommitAndRollbackDropsThem) {
    const GiveBackEntry first = Changed(L"C:\\p\\a.ini", L"Shared");
    ASSERT_TRUE(StageGiveBackEntry(first, kProduct));
    EXPECT_TRUE(ReadGiveBackEntries(kProduct).empty());
    std::vector<PendingGiveBack> waits = ReadPendingGiveBacks(kProduct);
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_FALSE(waits[0].drop);
    EXPECT_EQ(waits[0].Path, first.Path);
    ASSERT_TRUE(CarryOutPending(waits[0], kProduct));
    EXPECT_TRUE(ReadPendingGiveBacks(kProduct).empty());

    GiveBackEntry found;
    ASSERT_TRUE(LookUpGiveBackEntry(L"c:\\P\\A.INI", kProduct, found));
    EXPECT_EQ(found.LeftHash, kHashB);

    // A repair's new "left" hash, rolled back: the committed entry stays.
    GiveBackEntry repaired = first;
    repaired.LeftHash = kHashA;
    ASSERT_TRUE(StageGiveBackEntry(repaired, kProduct));
    ASSERT_TRUE(DropPending(repaired.Path, kProduct));
    ASSERT_TRUE(LookUpGiveBackEntry(first.Path, kProduct, found));
    EXPECT_EQ(found.LeftHash, kHashB);

    // A give-back's drop, committed: the entry and then the store go.
    ASSERT_TRUE(StageGiveBackDrop(first.Path, kProduct));
    waits = ReadPendingGiveBacks(kProduct);
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_TRUE(waits[0].drop);
    ASSERT_TRUE(CarryOutPending(waits[0], kProduct));
    EXPECT_TRUE(ReadGiveBackEntries(kProduct).empty());
    RemoveEmptyGiveBackStore(kProduct);
    EXPECT_FALSE(test::RegistryKeyExists(kVelmora));
}

// The store lies beside the backup record: removing the record leaves it,
// and an empty store leaves a record's keys.
TEST_F(GiveBackStoreTest, LiesBesideTheBackupRecord) {
    ASSERT_TRUE(WriteRecordEntry(L"C:\\p\\a.ini", L"C:\\p\\a.ini.back|1", kProduct));
    GiveBackEntry entry = Changed(L"C:\\p\\a.ini", L"Shared");
    ASSERT_TRUE(StageGiveBackEntry(entry, kProduct));
    ASSERT_TRUE(CarryOutPending(ReadPendingGiveBacks(kProduct).at(0), kProduct));
    ASSERT_TRUE(DeleteRecordEntry(L"C:\\p\\a.ini", kProduct));
    RemoveRecordIfEmpty(kProduct);
    EXPECT_EQ(ReadGiveBackEntries(kProduct).size(), 1u);
    EXPECT_TRUE(test::RegistryKeyExists(kStoreKey));

    ASSERT_TRUE(WriteRecordEntry(L"C:\\p\\b.ini", L"C:\\p\\b.ini.back", kProduct));
    ASSERT_TRUE(StageGiveBackDrop(entry.Path, kProduct));
    ASSERT_TRUE(CarryOutPending(ReadPendingGiveBacks(kProduct).at(0), kProduct));
    RemoveEmptyGiveBackStore(kProduct);
    EXPECT_FALSE(test::RegistryKeyExists(kStoreKey));
    EXPECT_EQ(ReadRecordEntries(kProduct).size(), 1u);
}

}  // namespace
}  // namespace morvane
