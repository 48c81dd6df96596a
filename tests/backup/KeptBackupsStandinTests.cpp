// A set that keeps its backups, installed and then repaired: the repair finds
// the file as the installation first found it (the installer put the
// product's own bytes back) and borrows the kept backup that already holds
// them instead of making one more. Its rollback gives the file back from
// that backup and keeps it; its commit keeps it too.
#include "actions/DeferredActions.h"
#include "backup/BackupDigest.h"
#include "model/FileSet.h"
#include "model/UpdateRule.h"
#include "standin/Faults.h"
#include "standin/FilesControl.h"
#include "standin/MsiControl.h"
#include "standin/SecurityControl.h"
#include "support/ActionDataText.h"
#include "support/TestFiles.h"
#include "support/TestRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace morvane {
namespace {

using test::EntriesOf;
using test::Narrow;
using test::ReadBytes;
using test::WriteBytes;

const wchar_t* const kProduct = L"{6A1F3C2E-9B47-4D85-A0E3-7C1B5D9F2E64}";
const std::string kShipped = "[Server]\r\nPort=80\r\n";
const std::string kInstalled = "[Server]\r\nPort=8080\r\n";

std::wstring DataFor(const std::wstring& dir) {
    return test::ActionDataText(
        {{L"Ini", L"app.ini", L"", dir, SetOption::ApplyOnInstall | SetOption::KeepBackup}},
        {{L"Ini", L"Port=80", L"Port=8080", 0, 1, 0}}, kProduct);
}

// One deferred, rollback or commit action over `dir`; its session's error
// numbers go to `errors`, its log lines to `log`.
UINT RunAction(standin::ScriptActionKind kind, const std::wstring& dir,
               std::vector<std::wstring>* errors = nullptr,
               std::vector<std::wstring>* log = nullptr) {
    const MSIHANDLE session = standin::CreateSession();
    standin::RunAsScriptAction(session, DataFor(dir), kind);
    UINT result = 0;
    switch (kind) {
        case standin::ScriptActionKind::Deferred:
            result = OnMorvaneConfig(session);
            break;
        case standin::ScriptActionKind::Rollback:
            result = OnMorvaneRollback(session);
            break;
        case standin::ScriptActionKind::Commit:
            result = OnMorvaneCommit(session);
            break;
    }
    for (const auto& m : standin::MessagesOf(session)) {
        if (errors != nullptr && (m.type & 0xFF000000) == INSTALLMESSAGE_ERROR) {
            errors->push_back(m.fields.at(1));
        }
    }
    if (log != nullptr) *log = standin::InstallerLogOf(session);
    return result;
}

// An installation, committed: app.ini changed, its backup kept.
void InstallAndCommit(const std::wstring& dir) {
    WriteBytes(dir + L"app.ini", kShipped);
    ASSERT_EQ(RunAction(standin::ScriptActionKind::Deferred, dir), 0u);
    ASSERT_EQ(RunAction(standin::ScriptActionKind::Commit, dir), 0u);
    ASSERT_EQ(ReadBytes(dir + L"app.ini.back"), kShipped);
}

std::wstring RecordText(const std::wstring& path) {
    return test::RegistryText(test::BackupRecordKey(kProduct), path);
}

bool LogHas(const std::vector<std::wstring>& log, const std::wstring& text) {
    return std::any_of(log.begin(), log.end(), [&](const std::wstring& line) {
        return line.find(text) != std::wstring::npos;
    });
}

// Repairs, each committed, leave the one kept backup; the repair's entry
// borrows it ("|1|+" and the digest of its bytes) and the log says no backup
// was made.
TEST(KeptBackups, RepairsBorrowTheKeptBackupInsteadOfMakingAnother) {
    standin::ResetAll();
    const std::wstring dir = test::NewTestDirectory();
    InstallAndCommit(dir);
    for (int repair = 1; repair <= 2; ++repair) {
        SCOPED_TRACE(repair);
        WriteBytes(dir + L"app.ini", kShipped);
        std::vector<std::wstring> errors;
        std::vector<std::wstring> log;
        ASSERT_EQ(RunAction(standin::ScriptActionKind::Deferred, dir, &errors, &log), 0u);
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(ReadBytes(dir + L"app.ini"), kInstalled);
        const std::vector<unsigned char> shipped(kShipped.begin(), kShipped.end());
        EXPECT_EQ(RecordText(dir + L"app.ini"),
                  dir + L"app.ini.back|1|+|=" + DigestTextOf(shipped) + L"|>" + dir + L"app.ini");
        EXPECT_TRUE(LogHas(log, L"made no new backup of " + dir + L"app.ini: its kept backup " +
                                    dir + L"app.ini.back already holds these bytes."));
        ASSERT_EQ(RunAction(standin::ScriptActionKind::Commit, dir, &errors), 0u);
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(EntriesOf(dir), (std::vector<std::wstring>{L"app.ini", L"app.ini.back"}));
        EXPECT_EQ(ReadBytes(dir + L"app.ini.back"), kShipped);
        EXPECT_FALSE(test::RegistryKeyExists(test::BackupRecordKey(kProduct)));
    }
}

// The rollback of a repair that borrowed the kept backup gives the file back
// from it and keeps it. Its digest still guards the restore: a kept backup
// changed after the repair's update gives nothing back (4129), and both
// files stay. One still in use after the tries is not moved over its file at
// the restart, which would take the kept backup away: the file is kept for
// the next rollback (4117, 4130).
TEST(KeptBackups, TheRollbackOfARepairKeepsTheBorrowedBackup) {
    const struct {
        const char* name;
        bool backupChanged;
        bool fileInUse;
        std::string fileAfter;
        std::vector<std::wstring> errors;
        bool entryLeft;
    } cases[] = {
        {"given back", false, false, kShipped, {}, false},
        {"the kept backup changed since", true, false, kInstalled, {L"4129"}, false},
        {"the file in use", false, true, kInstalled, {L"4117", L"4130"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standin::ResetAll();
        const std::wstring dir = test::NewTestDirectory();
        InstallAndCommit(dir);
        WriteBytes(dir + L"app.ini", kShipped);
        ASSERT_EQ(RunAction(standin::ScriptActionKind::Deferred, dir), 0u);
        const std::string kept = c.backupChanged ? "changed since" : kShipped;
        if (c.backupChanged) WriteBytes(dir + L"app.ini.back", kept);
        if (c.fileInUse) {
            ASSERT_TRUE(standin::HoldFileOpen(dir + L"app.ini"));
        }
        std::vector<std::wstring> errors;
        RunAction(standin::ScriptActionKind::Rollback, dir, &errors);
        standin::ReleaseFile(dir + L"app.ini");
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(ReadBytes(dir + L"app.ini"), c.fileAfter);
        EXPECT_EQ(ReadBytes(dir + L"app.ini.back"), kept);
        EXPECT_EQ(EntriesOf(dir), (std::vector<std::wstring>{L"app.ini", L"app.ini.back"}));
        EXPECT_TRUE(standin::PendingMoves().empty());
        EXPECT_EQ(test::RegistryKeyExists(test::BackupRecordKey(kProduct)), c.entryLeft);
    }
}

// Only the newest kept backup (the last name taken before the first free
// one), with the very bytes, of a trusted owner, is borrowed; otherwise the
// repair makes its own backup at the first free name, as before.
TEST(KeptBackups, OnlyTheNewestKeptBackupWithTheSameBytesIsBorrowed) {
    const struct {
        const char* name;
        std::vector<std::pair<std::wstring, std::string>> backups;
        standin::Owner owner;  // of the newest
        std::wstring recorded;
    } cases[] = {
        {"the newest holds them",
         {{L"app.ini.back", "older"}, {L"app_1.ini.back", kShipped}},
         standin::Owner::TheProcess,
         L"app_1.ini.back"},
        {"an older one holds them",
         {{L"app.ini.back", kShipped}, {L"app_1.ini.back", "older"}},
         standin::Owner::TheProcess,
         L"app_2.ini.back"},
        {"a gap below the newest",
         {{L"app.ini.back", "older"}, {L"app_2.ini.back", kShipped}},
         standin::Owner::TheProcess,
         L"app_1.ini.back"},
        {"same size, other bytes",
         {{L"app.ini.back", "[Server]\r\nPort=81\r\n"}},
         standin::Owner::TheProcess,
         L"app_1.ini.back"},
        {"owned by the administrators",
         {{L"app.ini.back", kShipped}},
         standin::Owner::Administrators,
         L"app.ini.back"},
        {"owned by another user",
         {{L"app.ini.back", kShipped}},
         standin::Owner::AnotherUser,
         L"app_1.ini.back"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        standin::ResetAll();
        const std::wstring dir = test::NewTestDirectory();
        for (const auto& backup : c.backups) WriteBytes(dir + backup.first, backup.second);
        ASSERT_TRUE(standin::SetOwner(dir + c.backups.back().first, c.owner));
        WriteBytes(dir + L"app.ini", kShipped);
        ASSERT_EQ(RunAction(standin::ScriptActionKind::Deferred, dir), 0u);
        EXPECT_EQ(RecordText(dir + L"app.ini").substr(0, dir.size() + c.recorded.size()),
                  dir + c.recorded);
        EXPECT_EQ(ReadBytes(dir + c.recorded), kShipped);
        ASSERT_EQ(RunAction(standin::ScriptActionKind::Rollback, dir), 0u);
        EXPECT_EQ(ReadBytes(dir + L"app.ini"), kShipped);
        // Every backup that was there stays, as it was.
        for (const auto& backup : c.backups) {
            EXPECT_EQ(ReadBytes(dir + backup.first), backup.second) << Narrow(backup.first);
        }
    }
}

}  // namespace
}  // namespace morvane
