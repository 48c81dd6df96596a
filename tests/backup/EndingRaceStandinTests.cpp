// Rollback and commit copy a backup back and delete a recorded file through
// handles they check first: a name swapped for a link after their check by
// name, right before the copy or the deletion opens it, leads it nowhere
// (by name, the copy would write what the link leads to, and under Wine a
// deletion would delete it).
#include <gtest/gtest.h>

#include <string>

#include "backup/Backups.h"
#include "standin/Faults.h"
#include "support/TestFiles.h"
#include "support/TestLinks.h"
#include "support/TestRegistry.h"
#include "support/TestReporter.h"

namespace morvane {
namespace {

const std::wstring kProduct = L"{0BAC0000-1111-2222-3333-4444555522FF}";
const std::wstring kProductKey = test::BackupRecordKey(kProduct);

TEST(EndingRace, ALinkSwappedInRightBeforeTheCopyOrTheDeletionLeadsItNowhere) {
    const struct {
        const char* name;
        const wchar_t* victim;  // the recorded file the ending writes or deletes
        bool commit;
    } cases[] = {
        {"rollback copies the backup back", L"a.txt", false},
        {"rollback deletes the created file", L"new.txt", false},
        {"commit deletes the backup", L"a.txt.back", true},
    };
    for (const auto& c : cases) {
        test::DeleteRegistryTree(kProductKey);
        const std::wstring base = test::NewTestDirectory();
        const std::wstring app = base + L"app\\";
        const std::wstring system = base + L"system\\";
        test::WriteBytes(app + L"a.txt", "original");
        FileEntry changed;
        changed.Path = app + L"a.txt";
        ASSERT_TRUE(CreateBackup(changed, kProduct)) << c.name;
        test::WriteBytes(app + L"a.txt", "updated");
        FileEntry created;
        created.Path = app + L"new.txt";
        ASSERT_TRUE(RecordCreatedFile(created, kProduct)) << c.name;
        test::WriteBytes(app + L"new.txt", "created");
        test::WriteBytes(system + L"target.txt", "system file");

        // The first open is the check's, the second the copy's or the
        // deletion's.
        const std::wstring victim = app + c.victim;
        standin::BeforeCall("CreateFileW:" + test::Narrow(victim), 2, [&] {
            test::RemoveFile(victim);
            test::MakeLink(victim, system + L"target.txt");
        });
        test::KeptReports reports;
        if (c.commit) {
            Commit(kProduct, reports);
        } else {
            Rollback(kProduct, reports);
        }
        EXPECT_EQ(test::ReadBytes(system + L"target.txt"), "system file") << c.name;
        standin::ClearFaults();
        test::RemoveLinksMade();
    }
    test::DeleteRegistryTree(kProductKey);
}

}  // namespace
}  // namespace morvane
