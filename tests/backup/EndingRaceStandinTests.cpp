// Rollback and commit copy a backup back and delete a recorded file through
// handles they check first: a name swapped for a link after their check by
// name, right before the copy or the deletion opens it, leads it nowhere
// (by name, the copy would write what the link leads to, and under Wine a
// deletion would delete it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "backup/BackupStore.h"
#include "backup/Backups.h"
#include "standin/Faults.h"
#include "standin/FilesControl.h"
#include "standin/RegistryControl.h"
#include "support/TestFiles.h"
#include "support/TestCreatedFiles.h"
#include "support/TestLinks.h"
#include "support/TestRegistry.h"
#include "support/TestReporter.h"

namespace morvane {
namespace {

const std::wstring kProduct = L"{0BAC0000-1111-2222-3333-4444555522FF}";
const std::wstring kProductKey = test::BackupRecordKey(kProduct);

// What an update of the folder `app` (ending in a backslash) leaves for its
// ending: a.txt changed from "original" to "updated", with its backup, and
// new.txt created, each with its record entry.
void RecordAnUpdateOf(const std::wstring& app) {
    test::WriteBytes(app + L"a.txt", "original");
    FileEntry changed;
    changed.Path = app + L"a.txt";
    ASSERT_NO_THROW(CreateBackup(changed, kProduct));
    test::WriteBytes(app + L"a.txt", "updated");
    FileEntry created;
    created.Path = app + L"new.txt";
    ASSERT_NO_THROW(RecordCreatedFile(created, kProduct));
    test::WriteBytes(app + L"new.txt", "created");
    ASSERT_NO_THROW(test::RecordMadeIdentity(created, kProduct));
}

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
        RecordAnUpdateOf(app);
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

// A recorded file that has become a second name of an outside file (a hard
// link its user made after the update) is neither written nor deleted by
// rollback or commit: it is reported (4119) and its entry stays.
TEST(EndingRace, AHardLinkIsNeitherRestoredNorDeleted) {
    const struct {
        const char* name;
        const wchar_t* victim;
        bool commit;
    } cases[] = {
        {"rollback would copy the backup over it", L"a.txt", false},
        {"rollback would delete it as created", L"new.txt", false},
        {"commit would delete it as a backup", L"a.txt.back", true},
        {"rollback would copy it back as the backup", L"a.txt.back", false},
    };
    for (const auto& c : cases) {
        standin::ResetAll();
        test::DeleteRegistryTree(kProductKey);
        const std::wstring base = test::NewTestDirectory();
        const std::wstring app = base + L"app\\";
        const std::wstring outside = base + L"outside.txt";
        RecordAnUpdateOf(app);
        test::WriteBytes(outside, "outside");
        const std::wstring victim = app + c.victim;
        test::RemoveFile(victim);
        test::MakeHardLink(victim, outside);

        test::KeptReports reports;
        if (c.commit) {
            Commit(kProduct, reports);
        } else {
            Rollback(kProduct, reports);
        }
        EXPECT_EQ(test::ReadBytes(outside), "outside") << c.name;
        EXPECT_TRUE(test::FileExists(victim)) << c.name;
        const std::vector<std::int32_t> numbers = reports.Numbers();
        const bool reported = std::find(numbers.begin(), numbers.end(), 4119) != numbers.end();
        EXPECT_TRUE(reported) << c.name;
        // Commit forgets every entry all the same (no rollback may come).
        EXPECT_EQ(standin::RegistryKeyExists(kProductKey), !c.commit) << c.name;
    }
    test::DeleteRegistryTree(kProductKey);
}

// Rollback gives a read-only file its backup back through a handle it
// checked: the attribute is cleared through that handle, never by name, and
// the file ends with the backup's attributes. A folder swapped for a link
// right before that open leaves the outside file's attribute as it was.
TEST(EndingRace, AReadOnlyFileIsRestoredThroughItsHandle) {
    for (const bool swapped : {false, true}) {
        standin::ResetAll();
        test::DeleteRegistryTree(kProductKey);
        const std::wstring base = test::NewTestDirectory();
        const std::wstring app = base + L"app";
        const std::wstring outside = base + L"outside";
        test::WriteBytes(app + L"\\a.txt", "original");
        FileEntry changed;
        changed.Path = app + L"\\a.txt";
        ASSERT_NO_THROW(CreateBackup(changed, kProduct));
        test::WriteBytes(app + L"\\a.txt", "updated");
        ASSERT_TRUE(SetFileAttributesW((app + L"\\a.txt").c_str(), FILE_ATTRIBUTE_READONLY));
        test::WriteBytes(outside + L"\\a.txt", "outside");
        ASSERT_TRUE(SetFileAttributesW((outside + L"\\a.txt").c_str(), FILE_ATTRIBUTE_READONLY));
        if (swapped) {
            // The first open of the file is the link check's; the second is
            // the copy's, refused for the attribute; the third is the one
            // that would clear it.
            standin::BeforeCall("CreateFileW:" + test::Narrow(app + L"\\a.txt"), 3, [&] {
                test::MovePath(app, base + L"moved");
                test::MakeLink(app, outside);
            });
        }
        test::KeptReports reports;
        standin::ClearCallLog();
        Rollback(kProduct, reports);
        EXPECT_TRUE(standin::CallsOf("SetFileAttributesW").empty()) << swapped;
        EXPECT_EQ(test::ReadBytes(outside + L"\\a.txt"), "outside") << swapped;
        EXPECT_NE(GetFileAttributesW((outside + L"\\a.txt").c_str()) & FILE_ATTRIBUTE_READONLY, 0u)
            << swapped;
        if (!swapped) {
            EXPECT_EQ(test::ReadBytes(app + L"\\a.txt"), "original");
            EXPECT_FALSE(standin::RegistryKeyExists(kProductKey));
        } else {
            EXPECT_EQ(test::ReadBytes(base + L"moved\\a.txt"), "updated");
        }
        standin::ClearFaults();
        test::RemoveLinksMade();
    }
    test::DeleteRegistryTree(kProductKey);
}

// The folder of a recorded file, swapped for a link to an outside folder
// right before rollback or commit opens the file to give it back (its
// read-only attribute cleared first, for a read-only one) or to delete it.
// A process that goes through the system's sharing rules cannot rename the
// folder while rollback or commit holds it: the swap is refused and the file
// is given back or deleted where it is. A host process under Wine, which no
// hold stops, gets the swap done: the handle's own check finds it led
// elsewhere (4119), and the entry stays for a later rollback. Nothing
// outside is written, deleted or has its attribute changed.
TEST(EndingRace, AFolderSwapIsRefusedOrCaught) {
    const struct {
        const char* name;
        const wchar_t* victim;  // the recorded file the ending writes or deletes
        bool readOnly;          // a.txt, and the outside file of its name
        int nth;                // which open of the victim the swap comes before
        bool commit;
        bool byTheHost;  // also swapped by a host process (the test above has
                         // the read-only file)
    } cases[] = {
        {"rollback copies the backup back", L"a.txt", false, 2, false, true},
        // The first open of the file is the check's, the second the copy's,
        // refused for the attribute; the third is the one that clears it.
        {"rollback clears the read-only attribute", L"a.txt", true, 3, false, false},
        {"rollback deletes the created file", L"new.txt", false, 2, false, true},
        {"commit deletes the backup", L"a.txt.back", false, 2, true, true},
    };
    for (const auto& c : cases) {
        for (const bool throughTheSystem : {true, false}) {
            if (!throughTheSystem && !c.byTheHost) continue;
            const std::string name =
                std::string(c.name) + (throughTheSystem ? ", by the system" : ", by the host");
            standin::ResetAll();
            test::DeleteRegistryTree(kProductKey);
            const std::wstring base = test::NewTestDirectory();
            const std::wstring app = base + L"app";
            const std::wstring outside = base + L"outside";
            RecordAnUpdateOf(app + L"\\");
            for (const wchar_t* file : {L"\\a.txt", L"\\a.txt.back", L"\\new.txt"}) {
                test::WriteBytes(outside + file, "outside");
            }
            if (c.readOnly) {
                ASSERT_TRUE(
                    SetFileAttributesW((app + L"\\a.txt").c_str(), FILE_ATTRIBUTE_READONLY));
                ASSERT_TRUE(
                    SetFileAttributesW((outside + L"\\a.txt").c_str(), FILE_ATTRIBUTE_READONLY));
            }
            const std::wstring victim = app + L"\\" + c.victim;
            DWORD refused = 0;
            standin::BeforeCall("CreateFileW:" + test::Narrow(victim), c.nth, [&] {
                if (throughTheSystem) {
                    refused = test::SwapFolderThroughTheSystem(app, base + L"moved", outside);
                } else {
                    test::MovePath(app, base + L"moved");
                    test::MakeLink(app, outside);
                }
            });
            test::KeptReports reports;
            if (c.commit) {
                Commit(kProduct, reports);
            } else {
                Rollback(kProduct, reports);
            }
            standin::ClearFaults();

            EXPECT_EQ(test::EntriesOf(outside),
                      (std::vector<std::wstring>{L"a.txt", L"a.txt.back", L"new.txt"}))
                << name;
            for (const wchar_t* file : {L"\\a.txt", L"\\a.txt.back", L"\\new.txt"}) {
                EXPECT_EQ(test::ReadBytes(outside + file), "outside") << name;
            }
            EXPECT_EQ(GetFileAttributesW((outside + L"\\a.txt").c_str()) & FILE_ATTRIBUTE_READONLY,
                      c.readOnly ? static_cast<DWORD>(FILE_ATTRIBUTE_READONLY) : 0u)
                << name;
            const std::vector<std::int32_t> numbers = reports.Numbers();
            const bool linkReported =
                std::find(numbers.begin(), numbers.end(), 4119) != numbers.end();
            if (throughTheSystem) {
                EXPECT_EQ(refused, static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << name;
                EXPECT_FALSE(linkReported) << name;
                if (c.commit) {
                    EXPECT_FALSE(test::FileExists(victim)) << name;
                } else if (std::wstring(c.victim) == L"new.txt") {
                    EXPECT_FALSE(test::FileExists(victim)) << name;
                } else {
                    EXPECT_EQ(test::ReadBytes(victim), "original") << name;
                }
            } else {
                EXPECT_TRUE(linkReported) << name;
                EXPECT_EQ(standin::RegistryKeyExists(kProductKey), !c.commit) << name;
            }
            test::RemoveLinksMade();
        }
    }
    test::DeleteRegistryTree(kProductKey);
}

// A folder that another process has open for renaming or deleting it (here
// without sharing anything) could be swapped for a link at any moment:
// rollback leaves its file as it is and keeps the entry, commit leaves the
// backup, and both say why (4134).
TEST(EndingRace, AFolderInUseForDeletingLeavesItsFilesAlone) {
    for (const bool commit : {false, true}) {
        standin::ResetAll();
        test::DeleteRegistryTree(kProductKey);
        const std::wstring app = test::NewTestDirectory() + L"app";
        test::WriteBytes(app + L"\\a.txt", "original");
        FileEntry changed;
        changed.Path = app + L"\\a.txt";
        ASSERT_NO_THROW(CreateBackup(changed, kProduct));
        test::WriteBytes(app + L"\\a.txt", "updated");
        ASSERT_TRUE(standin::HoldFileOpen(app));
        test::KeptReports reports;
        if (commit) {
            Commit(kProduct, reports);
        } else {
            Rollback(kProduct, reports);
        }
        standin::ReleaseFile(app);
        const std::vector<std::int32_t> numbers = reports.Numbers();
        EXPECT_NE(std::find(numbers.begin(), numbers.end(), 4134), numbers.end()) << commit;
        EXPECT_EQ(test::ReadBytes(app + L"\\a.txt"), "updated") << commit;
        EXPECT_TRUE(test::FileExists(app + L"\\a.txt.back")) << commit;
        EXPECT_EQ(standin::RegistryKeyExists(kProductKey), !commit) << commit;
    }
    test::DeleteRegistryTree(kProductKey);
}

}  // namespace
}  // namespace morvane

namespace morvane {
namespace {

bool Has(const std::vector<std::int32_t>& numbers, std::int32_t number) {
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

// The folder of the recorded files renamed away before rollback or commit
// holds it: every file in it is missing by name, yet none is gone. Nothing
// is taken for given back, lost or deleted: each entry stays, named for the
// next run (4130, 4133 and 4131), which finishes the work once the folder is
// back. A folder back by the second look is worked on at once.
TEST(EndingRace, AFolderRenamedAwayLosesNoWayBack) {
    for (const bool commit : {false, true}) {
        for (const bool backForTheSecondLook : {false, true}) {
            const std::string name = std::string(commit ? "commit" : "rollback") +
                                     (backForTheSecondLook ? ", back for the second look" : "");
            standin::ResetAll();
            test::DeleteRegistryTree(kProductKey);
            const std::wstring base = test::NewTestDirectory();
            const std::wstring app = base + L"app";
            RecordAnUpdateOf(app + L"\\");
            test::MovePath(app, base + L"away");
            if (backForTheSecondLook) {
                // The first open of the folder is its hold, which fails; the
                // second is the look again.
                standin::BeforeCall("CreateFileW:" + test::Narrow(app), 2,
                                    [&] { test::MovePath(base + L"away", app); });
            }
            test::KeptReports reports;
            const auto end = [&] {
                commit ? Commit(kProduct, reports) : Rollback(kProduct, reports);
            };
            end();
            standin::ClearFaults();
            if (!backForTheSecondLook) {
                const std::vector<std::int32_t> numbers = reports.Numbers();
                EXPECT_TRUE(standin::RegistryKeyExists(kProductKey)) << name;
                if (commit) {
                    EXPECT_TRUE(Has(numbers, 4131)) << name;
                } else {
                    EXPECT_TRUE(Has(numbers, 4130)) << name;
                    EXPECT_TRUE(Has(numbers, 4133)) << name;
                }
                EXPECT_FALSE(Has(numbers, 4128)) << name;
                test::MovePath(base + L"away", app);
                EXPECT_EQ(test::ReadBytes(app + L"\\a.txt"), "updated") << name;
                EXPECT_EQ(test::ReadBytes(app + L"\\a.txt.back"), "original") << name;
                EXPECT_EQ(test::ReadBytes(app + L"\\new.txt"), "created") << name;
                // The next run, with the folder back.
                test::KeptReports again;
                commit ? Commit(kProduct, again) : Rollback(kProduct, again);
                EXPECT_TRUE(again.Numbers().empty()) << name;
            }
            EXPECT_FALSE(standin::RegistryKeyExists(kProductKey)) << name;
            EXPECT_FALSE(test::FileExists(app + L"\\a.txt.back")) << name;
            EXPECT_EQ(test::ReadBytes(app + L"\\a.txt"), commit ? "updated" : "original") << name;
            EXPECT_EQ(test::FileExists(app + L"\\new.txt"), commit) << name;
        }
    }
    test::DeleteRegistryTree(kProductKey);
}

}  // namespace
}  // namespace morvane

namespace morvane {
namespace {

// A rollback or commit that empties the record but cannot remove its key
// (the count of its values, the open of its parent or the deletion fails)
// leaves the empty key, and says so (4135).
TEST(EndingRace, AnEmptiedRecordWhoseKeyStaysIsSaid) {
    for (const bool commit : {false, true}) {
        for (const char* failing : {"RegQueryInfoKeyW", "RegCreateKeyExW", "RegDeleteKeyW"}) {
            const std::string name = std::string(commit ? "commit, " : "rollback, ") + failing;
            standin::ResetAll();
            test::DeleteRegistryTree(kProductKey);
            ASSERT_TRUE(WriteRecordEntry(L"C:\\a.txt", L"*", kProduct));
            ASSERT_TRUE(DeleteRecordEntry(L"C:\\a.txt", kProduct));
            standin::FailCall(failing, 1, -1);
            test::KeptReports reports;
            if (commit) {
                Commit(kProduct, reports);
            } else {
                Rollback(kProduct, reports);
            }
            standin::ClearFaults();
            const std::vector<std::int32_t> numbers = reports.Numbers();
            EXPECT_NE(std::find(numbers.begin(), numbers.end(), 4135), numbers.end()) << name;
            EXPECT_TRUE(standin::RegistryKeyExists(kProductKey)) << name;
            // Nothing in the way: the next end removes it, and says nothing.
            test::KeptReports again;
            commit ? Commit(kProduct, again) : Rollback(kProduct, again);
            EXPECT_TRUE(again.Numbers().empty()) << name;
            EXPECT_FALSE(standin::RegistryKeyExists(kProductKey)) << name;
        }
    }
}

}  // namespace
}  // namespace morvane
