// What a restore of a failed file could not do reaches the pass's observer,
// as every other failure of the pass does.
#include <gtest/gtest.h>

#include <string>

#include "backup/BackupStore.h"
#include "errors/MessageNumbers.h"
#include "model/ReplaceRule.h"
#include "model/TxtManager.h"
#include "standin/Faults.h"
#include "support/RecordingTarget.h"
#include "support/TestFiles.h"
#include "support/TestSets.h"
#include "update/UpdatePass.h"

namespace morvane {
namespace {

const wchar_t kProduct[] = L"{7E1D6C0A-3B52-4F0E-9A51-RESTOREREP00}";

TEST(RestoreReport, AFailedRestoreIsToldToTheObserver) {
    const std::wstring dir = test::NewTestDirectory();
    test::WriteBytes(dir + L"a.ini", "k=old\r\n");
    TxtManager manager;
    manager.ProductCode = kProduct;
    // No StopOnError: the failed file is restored on the spot.
    FileSet& set = test::AddSet(manager, L"Inis", dir, L"a.ini");
    test::AddReplace(manager, set, 1, 0, L"old", L"new");

    // The first write fills the backup; the next two are the update's own
    // write and the restore's copy of the backup over the file.
    standin::FailCall("WriteFile", 2, 2);
    test::RecordingTarget target(kProduct);
    EXPECT_EQ(UpdatePass(manager, target, target).Run(), 0u);
    standin::ClearFaults();

    ASSERT_EQ(target.failures.size(), 2u);
    EXPECT_EQ(target.failures[0].ErrorNumber, MessageNumber::CannotWrite);
    EXPECT_EQ(target.failures[1].ErrorNumber, MessageNumber::RestoreFailed);
    EXPECT_EQ(ArgumentTexts(target.failures[1].Arguments).at(0), dir + L"a.ini");
    // The entry and its backup stay, for the rollback that follows.
    EXPECT_EQ(ReadRecordEntries(kProduct).size(), 1u);
    for (const FileEntry& entry : ReadRecordEntries(kProduct)) test::RemoveFile(entry.BackupPath);
    RemoveWholeRecord(kProduct, 1);
}

}  // namespace
}  // namespace morvane
