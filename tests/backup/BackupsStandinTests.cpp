#include <gtest/gtest.h>

#include <new>

#include "backup/BackupStore.h"
#include "backup/Backups.h"
#include "report/InstallerReporter.h"
#include "filesystem/Win32Api.h"
#include "standin/Faults.h"
#include "standin/FilesControl.h"
#include "standin/MsiControl.h"
#include "standin/RegistryControl.h"
#include "standin/ThreadsControl.h"
#include "support/TestFiles.h"
#include "support/TestCreatedFiles.h"
#include "support/TestRegistry.h"
#include "support/TestReporter.h"

namespace morvane {
namespace {

using test::FileExists;
using test::ReadBytes;
using test::WriteBytes;

const std::wstring kProduct = L"{P}";
const std::wstring kProductKey = test::BackupRecordKey(kProduct);

FileEntry EntryFor(const std::wstring& path) {
    FileEntry entry;
    entry.Path = path;
    return entry;
}

// The numbered reports of a session: number, then the arguments.
std::vector<std::vector<std::wstring>> NumberedReports(MSIHANDLE session) {
    std::vector<std::vector<std::wstring>> reports;
    for (const standin::LoggedMessage& m : standin::MessagesOf(session)) {
        if ((m.type & 0xFF000000) != INSTALLMESSAGE_ERROR || m.fields.size() < 2) continue;
        reports.emplace_back(m.fields.begin() + 1, m.fields.end());
    }
    return reports;
}

// The text reports (warnings) of a session.
std::vector<std::wstring> TextReports(MSIHANDLE session) {
    std::vector<std::wstring> texts;
    for (const standin::LoggedMessage& m : standin::MessagesOf(session)) {
        if ((m.type & 0xFF000000) == INSTALLMESSAGE_WARNING) texts.push_back(m.text);
    }
    return texts;
}

// A rollback or commit action's session, so that reports go to its log.
MSIHANDLE ScriptSession(standin::ScriptActionKind kind) {
    const MSIHANDLE session = standin::CreateSession();
    standin::RunAsScriptAction(session, L"", kind);
    return session;
}

TEST(BackupsStandin, ACopyThatFailsLeavesNothingAndTriesNoOtherName) {
    struct Case {
        const char* name;
        bool cutShort;  // the copy fills the disk part-way and leaves part of it
    };
    for (const Case& c : {Case{"refused", false}, Case{"cut short by a full disk", true}}) {
        standin::ResetAll();
        const std::wstring dir = test::NewTestDirectory();
        WriteBytes(dir + L"a.txt", std::string(100000, 'x'));
        if (c.cutShort) {
            standin::LimitDiskSpace(70000);
        } else {
            standin::FailCall("WriteFile");
        }
        FileEntry entry = EntryFor(dir + L"a.txt");
        EXPECT_THROW(CreateBackup(entry, kProduct), Exception) << "case: " << c.name;
        // One backup name is made, and no other tried.
        std::size_t backupsMade = 0;
        for (const std::string& call : standin::CallsOf("CreateFileW")) {
            backupsMade += call.size() > 5 && call.compare(call.size() - 5, 5, ".back") == 0;
        }
        EXPECT_EQ(backupsMade, 1u) << "case: " << c.name;
        EXPECT_TRUE(entry.BackupPath.empty()) << "case: " << c.name;
        EXPECT_EQ(test::EntriesOf(dir), std::vector<std::wstring>{L"a.txt"}) << "case: " << c.name;
        EXPECT_FALSE(standin::RegistryKeyExists(kProductKey)) << "case: " << c.name;
    }
}

TEST(BackupsStandin, ABackupWithoutItsRecordEntryIsDeletedOnEveryWayOut) {
    struct Case {
        const char* name;
        const char* failing;
        int nth;      // the lookup before the write opens the key too
        bool raises;  // memory runs out inside the call instead
    };
    const Case cases[] = {
        {"product key", "RegCreateKeyExW", 2, false},
        {"value", "RegSetValueExW", 1, false},
        {"memory runs out while the value is written", "RegSetValueExW", 1, true}};
    for (const Case& c : cases) {
        standin::ResetAll();
        const std::wstring dir = test::NewTestDirectory();
        WriteBytes(dir + L"a.txt", "x");
        FileEntry changed = EntryFor(dir + L"a.txt");
        FileEntry created = EntryFor(dir + L"new.txt");
        if (c.raises) {
            standin::ThrowOnCall(c.failing);
            EXPECT_THROW(CreateBackup(changed, kProduct), std::bad_alloc) << "case: " << c.name;
            EXPECT_THROW(RecordCreatedFile(created, kProduct), std::bad_alloc)
                << "case: " << c.name;
        } else {
            standin::FailCall(c.failing, c.nth);
            EXPECT_THROW(CreateBackup(changed, kProduct), Exception) << "case: " << c.name;
            standin::FailCall(c.failing, c.nth);
            EXPECT_THROW(RecordCreatedFile(created, kProduct), Exception) << "case: " << c.name;
        }
        EXPECT_TRUE(changed.BackupPath.empty()) << "case: " << c.name;
        EXPECT_TRUE(created.BackupPath.empty()) << "case: " << c.name;
        EXPECT_EQ(test::EntriesOf(dir), std::vector<std::wstring>{L"a.txt"}) << "case: " << c.name;
        EXPECT_EQ(ReadBytes(dir + L"a.txt"), "x") << "case: " << c.name;
        EXPECT_TRUE(standin::RegistryValueNames(kProductKey).empty()) << "case: " << c.name;
        EXPECT_EQ(standin::OpenRegistryHandles(), 0) << "case: " << c.name;
    }
}

TEST(BackupsStandin, AnEntryThatCannotBeLookedAtGetsNoSecondBackup) {
    const std::wstring dir = test::NewTestDirectory();
    WriteBytes(dir + L"a.txt", "original");
    FileEntry first = EntryFor(dir + L"a.txt");
    ASSERT_NO_THROW(CreateBackup(first, kProduct));
    WriteBytes(dir + L"a.txt", "changed");
    // Taking a failed read of the entry for a missing one would record a
    // backup of "changed" over the original's.
    standin::FailCall("RegQueryValueExW");
    FileEntry second = EntryFor(dir + L"a.txt");
    EXPECT_THROW(CreateBackup(second, kProduct), Exception);
    EXPECT_EQ(test::EntriesOf(dir), (std::vector<std::wstring>{L"a.txt", L"a.txt.back"}));
    test::KeptReports reports;
    Rollback(kProduct, reports);
    EXPECT_EQ(ReadBytes(dir + L"a.txt"), "original");
}

// A file changed by the update, with its backup and its record entry.
struct Changed {
    std::wstring path;
    std::wstring backup;
};

Changed ChangedFile(const std::wstring& dir, const std::wstring& name) {
    const std::wstring path = dir + name;
    WriteBytes(path, "before");
    FileEntry entry = EntryFor(path);
    EXPECT_NO_THROW(CreateBackup(entry, kProduct));
    WriteBytes(path, "after");
    return {path, entry.BackupPath};
}

TEST(BackupsStandin, AFileInUseIsTriedAgainThenGivenBackAtTheNextRestart) {
    const MSIHANDLE session = ScriptSession(standin::ScriptActionKind::Rollback);
    const std::wstring dir = test::NewTestDirectory();
    const Changed locked = ChangedFile(dir, L"locked.txt");
    const Changed free = ChangedFile(dir, L"free.txt");
    ASSERT_TRUE(standin::HoldFileOpen(locked.path));

    InstallerReporter reporter(session);
    Rollback(kProduct, reporter);

    // Five tries, with the pause between two of them.
    EXPECT_EQ(standin::CallsOf("Sleep"), std::vector<std::string>(4, "Sleep 500"));
    EXPECT_EQ(ReadBytes(free.path), "before");
    EXPECT_EQ(ReadBytes(locked.path), "after");
    EXPECT_TRUE(FileExists(locked.backup));
    const std::vector<standin::PendingMove> moves = standin::PendingMoves();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].from, locked.backup);
    EXPECT_EQ(moves[0].to, locked.path);
    EXPECT_EQ(moves[0].flags, MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING);
    EXPECT_EQ(NumberedReports(session),
              (std::vector<std::vector<std::wstring>>{{L"4118", locked.path, locked.backup}}));
    // The entry goes, so that no commit deletes what the restart moves.
    EXPECT_FALSE(standin::RegistryKeyExists(kProductKey));

    EXPECT_EQ(standin::PerformPendingMoves(), 1);
    EXPECT_EQ(ReadBytes(locked.path), "before");
    EXPECT_EQ(test::EntriesOf(dir), (std::vector<std::wstring>{L"free.txt", L"locked.txt"}));
}

TEST(BackupsStandin, AFileReleasedWhileRollbackWaitsIsGivenBackAtOnce) {
    const MSIHANDLE session = ScriptSession(standin::ScriptActionKind::Rollback);
    const std::wstring dir = test::NewTestDirectory();
    const Changed changed = ChangedFile(dir, L"a.txt");
    ASSERT_TRUE(standin::HoldFileOpen(changed.path));
    int pauses = 0;
    standin::OnSleep([&](DWORD) {
        if (++pauses == 2) standin::ReleaseFile(changed.path);
    });
    InstallerReporter reporter(session);
    Rollback(kProduct, reporter, InUseRetry{5, 10});
    EXPECT_EQ(standin::CallsOf("Sleep"), std::vector<std::string>(2, "Sleep 10"));
    EXPECT_EQ(ReadBytes(changed.path), "before");
    EXPECT_EQ(test::EntriesOf(dir), std::vector<std::wstring>{L"a.txt"});
    EXPECT_TRUE(standin::PendingMoves().empty());
    // No report: the one message is the log line of the file given back.
    const auto messages = standin::MessagesOf(session);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].type & 0xFF000000, INSTALLMESSAGE_INFO);
    EXPECT_EQ(messages[0].text, L"Morvane: gave " + changed.path + L" back from its backup.");
    EXPECT_FALSE(standin::RegistryKeyExists(kProductKey));
}

TEST(BackupsStandin, ACreatedFileInUseIsDeletedAtTheNextRestart) {
    const MSIHANDLE session = ScriptSession(standin::ScriptActionKind::Rollback);
    const std::wstring dir = test::NewTestDirectory();
    FileEntry created = EntryFor(dir + L"new.txt");
    ASSERT_NO_THROW(RecordCreatedFile(created, kProduct));
    WriteBytes(created.Path, "new");
    ASSERT_NO_THROW(test::RecordMadeIdentity(created, kProduct));
    ASSERT_TRUE(standin::HoldFileOpen(created.Path));
    InstallerReporter reporter(session);
    Rollback(kProduct, reporter);
    const std::vector<standin::PendingMove> moves = standin::PendingMoves();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].from, created.Path);
    EXPECT_TRUE(moves[0].to.empty());
    EXPECT_EQ(NumberedReports(session),
              (std::vector<std::vector<std::wstring>>{{L"4124", created.Path}}));
    EXPECT_FALSE(standin::RegistryKeyExists(kProductKey));
    standin::PerformPendingMoves();
    EXPECT_FALSE(FileExists(created.Path));
}

TEST(BackupsStandin, WhatRollbackCannotDoStaysForTheNextRollback) {
    // Each failure leaves its entry and backup recorded and the others done,
    // and the rollback ends by naming the entry it left (4130); a second
    // rollback, with the fault gone, finishes the work. A file given back
    // loses its entry before its backup, so that an entry that cannot be
    // removed still has its backup; a backup that cannot be deleted is
    // recorded again.
    struct Case {
        const char* name;
        const char* failing;
        int nth;
        const wchar_t* reported;  // the row reported of b.txt, or null for none
        bool withBackup;          // the report names the backup in [3]
        bool backupStays;
    };
    const Case cases[] = {
        {"the copy back fails", "WriteFile", 2, L"4117", true, true},
        // The enumeration reads each entry with its data.
        {"the entry cannot be enumerated or read", "RegEnumValueW", 2, nullptr, false, true},
        {"the backup cannot be deleted", "SetFileInformationByHandle:4", 2, nullptr, false, true},
        {"the entry cannot be removed", "RegDeleteValueW", 2, L"4127", false, true},
    };
    for (const Case& c : cases) {
        standin::ResetAll();
        const MSIHANDLE session = ScriptSession(standin::ScriptActionKind::Rollback);
        const std::wstring dir = test::NewTestDirectory();
        const Changed a = ChangedFile(dir, L"a.txt");
        const Changed b = ChangedFile(dir, L"b.txt");
        const Changed d = ChangedFile(dir, L"d.txt");
        standin::FailCall(c.failing, c.nth);
        InstallerReporter reporter(session);
        Rollback(kProduct, reporter);

        EXPECT_EQ(ReadBytes(a.path), "before") << "case: " << c.name;
        EXPECT_EQ(ReadBytes(d.path), "before") << "case: " << c.name;
        EXPECT_FALSE(FileExists(a.backup)) << "case: " << c.name;
        EXPECT_EQ(FileExists(b.backup), c.backupStays) << "case: " << c.name;
        EXPECT_EQ(standin::RegistryValueNames(kProductKey), std::vector<std::wstring>{b.path})
            << "case: " << c.name;
        const auto numbered = NumberedReports(session);
        std::vector<std::vector<std::wstring>> expected;
        if (c.reported != nullptr) {
            expected.push_back({c.reported, b.path});
            if (c.withBackup) expected.back().push_back(b.backup);
        }
        expected.push_back({L"4130", b.path, b.backup});
        EXPECT_EQ(numbered, expected) << "case: " << c.name;
        EXPECT_TRUE(TextReports(session).empty()) << "case: " << c.name;

        Rollback(kProduct, reporter);
        EXPECT_EQ(ReadBytes(b.path), "before") << "case: " << c.name;
        EXPECT_EQ(test::EntriesOf(dir), (std::vector<std::wstring>{L"a.txt", L"b.txt", L"d.txt"}))
            << "case: " << c.name;
        EXPECT_FALSE(standin::RegistryKeyExists(L"Software\\Velmora")) << "case: " << c.name;
        EXPECT_EQ(standin::OpenRegistryHandles(), 0) << "case: " << c.name;
    }
}

TEST(BackupsStandin, AnEntryWhoseBackupIsGoneIsReportedAndDropped) {
    const MSIHANDLE session = ScriptSession(standin::ScriptActionKind::Rollback);
    const std::wstring dir = test::NewTestDirectory();
    const Changed changed = ChangedFile(dir, L"a.txt");
    test::RemoveFile(changed.backup);
    InstallerReporter reporter(session);
    Rollback(kProduct, reporter);
    EXPECT_EQ(ReadBytes(changed.path), "after");
    EXPECT_EQ(NumberedReports(session),
              (std::vector<std::vector<std::wstring>>{{L"4128", changed.path, changed.backup}}));
    EXPECT_FALSE(standin::RegistryKeyExists(kProductKey));
}

TEST(BackupsStandin, CommitReportsABackupItCannotDeleteAndFinishes) {
    const MSIHANDLE session = ScriptSession(standin::ScriptActionKind::Commit);
    const std::wstring dir = test::NewTestDirectory();
    const Changed held = ChangedFile(dir, L"a.txt");
    const Changed plain = ChangedFile(dir, L"b.txt");
    ASSERT_TRUE(standin::HoldFileOpen(held.backup));
    InstallerReporter reporter(session);
    Commit(kProduct, reporter);
    EXPECT_TRUE(FileExists(held.backup));
    EXPECT_FALSE(FileExists(plain.backup));
    EXPECT_EQ(ReadBytes(held.path), "after");
    EXPECT_EQ(NumberedReports(session),
              (std::vector<std::vector<std::wstring>>{{L"4126", held.path, held.backup}}));
    EXPECT_TRUE(TextReports(session).empty());
    // The update is final: no later rollback may give that backup back.
    EXPECT_FALSE(standin::RegistryKeyExists(L"Software\\Velmora"));
}

// An entry whose backup no update of its file could have made (not beside
// the file, or not named from its name) was not written by Morvane: rollback
// copies nothing over the file and commit deletes nothing; the entry is
// reported (4129) and forgotten. A true entry beside it is still ended.
TEST(BackupsStandin, APlantedEntryIsDroppedAndItsFilesLeftAlone) {
    const struct {
        const char* name;
        const wchar_t* backup;  // below the test folder
        bool commit;
    } cases[] = {
        {"rollback from a file outside the folder", L"outside\\secret.txt", false},
        {"rollback from another file beside it", L"app\\other.txt", false},
        {"rollback from a backup of another file", L"app\\other.txt.back", false},
        {"commit of a file outside the folder", L"outside\\secret.txt", true},
        {"commit of another file beside it", L"app\\other.txt", true},
    };
    for (const auto& c : cases) {
        standin::ResetAll();
        const MSIHANDLE session = ScriptSession(c.commit ? standin::ScriptActionKind::Commit
                                                         : standin::ScriptActionKind::Rollback);
        const std::wstring dir = test::NewTestDirectory();
        const Changed honest = ChangedFile(dir + L"app\\", L"b.txt");
        const std::wstring target = dir + L"app\\a.txt";
        const std::wstring planted = dir + c.backup;
        WriteBytes(target, "target");
        WriteBytes(planted, "planted");
        ASSERT_TRUE(WriteRecordEntry(target, planted, kProduct)) << c.name;
        InstallerReporter reporter(session);
        if (c.commit) {
            Commit(kProduct, reporter);
        } else {
            Rollback(kProduct, reporter);
        }
        EXPECT_EQ(ReadBytes(target), "target") << c.name;
        EXPECT_EQ(ReadBytes(planted), "planted") << c.name;
        EXPECT_EQ(NumberedReports(session),
                  (std::vector<std::vector<std::wstring>>{{L"4129", target, planted}}))
            << c.name;
        EXPECT_EQ(ReadBytes(honest.path), c.commit ? "after" : "before") << c.name;
        EXPECT_FALSE(FileExists(honest.backup)) << c.name;
        EXPECT_FALSE(standin::RegistryKeyExists(kProductKey)) << c.name;
    }
}

}  // namespace
}  // namespace morvane
