// Rollback and commit after someone swapped a file or a folder of the
// product for a link: nothing is written or deleted through it. The links are
// the host's own, in both builds (under Wine the prefix's files).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "backup/Backups.h"
#include "support/TestFiles.h"
#include "support/TestCreatedFiles.h"
#include "support/TestLinks.h"
#include "support/TestRegistry.h"
#include "support/TestReporter.h"

namespace morvane {
namespace {

using test::ReadBytes;
using test::WriteBytes;

const std::wstring kProduct = L"{0BAC0000-1111-2222-3333-4444555511FF}";
const std::wstring kProductKey = test::BackupRecordKey(kProduct);

// A product's folder after its update: app\a.txt changed (its backup
// recorded), app\new.txt created, and a system folder outside with files of
// the same names, which a swapped link could lead rollback or commit to.
class SwappedAfterUpdate : public ::testing::Test {
  protected:
    void SetUp() override {
        test::DeleteRegistryTree(kProductKey);
        const std::wstring base = test::NewTestDirectory();
        app = base + L"app\\";
        system = base + L"system\\";
        WriteBytes(app + L"a.txt", "original");
        FileEntry changed;
        changed.Path = app + L"a.txt";
        ASSERT_NO_THROW(CreateBackup(changed, kProduct));
        WriteBytes(app + L"a.txt", "updated");
        FileEntry created;
        created.Path = app + L"new.txt";
        ASSERT_NO_THROW(RecordCreatedFile(created, kProduct));
        WriteBytes(app + L"new.txt", "created");
        ASSERT_NO_THROW(test::RecordMadeIdentity(created, kProduct));
        for (const wchar_t* name : {L"a.txt", L"a.txt.back", L"new.txt"}) {
            WriteBytes(system + name, "system file");
        }
    }

    // Moves the product's folder away and puts a link to the system folder
    // in its place.
    void SwapFolderForLink() {
        test::MovePath(app.substr(0, app.size() - 1), app.substr(0, app.size() - 1) + L"-moved");
        test::MakeLink(app.substr(0, app.size() - 1), system.substr(0, system.size() - 1));
    }

    void ExpectSystemUntouched() {
        for (const wchar_t* name : {L"a.txt", L"a.txt.back", L"new.txt"}) {
            EXPECT_EQ(ReadBytes(system + name), "system file") << test::Narrow(name);
        }
    }

    void TearDown() override { test::DeleteRegistryTree(kProductKey); }

    std::wstring app;
    std::wstring system;
};

TEST_F(SwappedAfterUpdate, RollbackWritesAndDeletesNothingThroughAFolderLink) {
    SwapFolderForLink();
    test::KeptReports reports;
    Rollback(kProduct, reports);
    ExpectSystemUntouched();
    // The product's own files, moved aside, are as the update left them.
    const std::wstring moved = app.substr(0, app.size() - 1) + L"-moved\\";
    EXPECT_EQ(ReadBytes(moved + L"a.txt"), "updated");
    EXPECT_EQ(ReadBytes(moved + L"a.txt.back"), "original");
}

TEST_F(SwappedAfterUpdate, RollbackWritesNothingThroughAFileLink) {
    for (const wchar_t* name : {L"a.txt", L"new.txt"}) {
        test::RemoveFile(app + name);
        test::MakeLink(app + name, system + name);
    }
    test::KeptReports reports;
    Rollback(kProduct, reports);
    ExpectSystemUntouched();
    EXPECT_EQ(ReadBytes(app + L"a.txt.back"), "original") << "the backup is kept";
    // Each link is reported, with no installer session to report to; then
    // each entry it left in the record, the backup's and the created file's.
    EXPECT_EQ(reports.Numbers(), (std::vector<std::int32_t>{4119, 4119, 4130, 4133}));
}

TEST_F(SwappedAfterUpdate, CommitDeletesNothingThroughALinkedBackup) {
    // Wine's DeleteFileW would delete what the link leads to.
    test::RemoveFile(app + L"a.txt.back");
    test::MakeLink(app + L"a.txt.back", system + L"a.txt.back");
    test::KeptReports reports;
    Commit(kProduct, reports);
    ExpectSystemUntouched();
}

TEST_F(SwappedAfterUpdate, CommitDeletesNothingThroughAFolderLink) {
    SwapFolderForLink();
    test::KeptReports reports;
    Commit(kProduct, reports);
    ExpectSystemUntouched();
}

TEST_F(SwappedAfterUpdate, WithoutLinksRollbackStillRestores) {
    test::KeptReports reports;
    Rollback(kProduct, reports);
    EXPECT_EQ(ReadBytes(app + L"a.txt"), "original");
    EXPECT_FALSE(test::FileExists(app + L"new.txt"));
    EXPECT_FALSE(test::FileExists(app + L"a.txt.back"));
    ExpectSystemUntouched();
}

}  // namespace
}  // namespace morvane
