// The platform calls an installation makes per file, counted on the stand-in:
// per file changed by the update, per file it leaves unchanged, and per
// changed file at commit and at rollback. The cost of a file under Wine is nearly all in these
// calls, so each count is pinned: a change that adds a call per file shows
// here, by name, and is then either taken back or written down.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "actions/DeferredActions.h"
#include "filesystem/Win32Api.h"
#include "model/FileSet.h"
#include "standin/ClockControl.h"
#include "standin/Faults.h"
#include "standin/MsiControl.h"
#include "support/ActionDataText.h"
#include "support/TestFiles.h"

using namespace morvane::test;

namespace {

const std::wstring kProduct = L"{11111111-2222-3333-4444-555555555555}";

using Counts = std::map<std::string, int>;

// The calls of the log by function name: those of the installer session
// (`installer`) or all others.
Counts CountedCalls(bool installer = false) {
    Counts counts;
    for (const std::string& call : standin::CallLog()) {
        const std::string name = call.substr(0, call.find(' '));
        if ((name.rfind("Msi", 0) == 0) != installer) continue;
        ++counts[name];
    }
    return counts;
}

// A folder of `changed` files that the rule changes and `unchanged` that it
// leaves as they are, all of UTF-8 text.
std::wstring Folder(int changed, int unchanged) {
    const std::wstring dir = NewTestDirectory();
    for (int i = 0; i < changed; ++i) {
        WriteBytes(dir + L"c" + std::to_wstring(i) + L".txt", "alpha beta gamma\r\n");
    }
    for (int i = 0; i < unchanged; ++i) {
        WriteBytes(dir + L"u" + std::to_wstring(i) + L".txt", "delta epsilon\r\n");
    }
    return dir;
}

struct PhaseCounts {
    Counts pass;
    Counts end;            // the commit's or the rollback's
    Counts passInstaller;  // the pass's calls of the installer session
};

// The calls of a pass over Folder(changed, unchanged), then of its commit
// or (`rollback`) its rollback.
PhaseCounts InstallAndEnd(int changed, int unchanged, bool rollback) {
    // The messages of the pass go at its pace: with the clock held, only
    // the number of files decides them.
    standin::HoldClock(0);
    const std::wstring dir = Folder(changed, unchanged);
    const std::wstring data =
        ActionDataText({{L"S", L"*.txt", L"", dir, morvane::SetOption::ApplyOnInstall}},
                       {{L"S", L"alpha", L"omega", 0, 1, 0}}, kProduct);
    PhaseCounts counts;
    standin::ClearCallLog();
    MSIHANDLE session = standin::CreateSession();
    standin::RunAsScriptAction(session, data, standin::ScriptActionKind::Deferred);
    EXPECT_EQ(OnMorvaneConfig(session), 0u);
    counts.pass = CountedCalls();
    counts.passInstaller = CountedCalls(true);
    standin::ClearCallLog();
    session = standin::CreateSession();
    if (rollback) {
        standin::RunAsScriptAction(session, data, standin::ScriptActionKind::Rollback);
        EXPECT_EQ(OnMorvaneRollback(session), 0u);
    } else {
        standin::RunAsScriptAction(session, data, standin::ScriptActionKind::Commit);
        EXPECT_EQ(OnMorvaneCommit(session), 0u);
    }
    counts.end = CountedCalls();
    return counts;
}

PhaseCounts InstallAndCommit(int changed, int unchanged) {
    return InstallAndEnd(changed, unchanged, false);
}

// What `more` made beyond `fewer`, per one of `files` more files.
Counts PerFile(const Counts& more, const Counts& fewer, int files) {
    Counts per;
    for (const auto& [name, count] : more) {
        const auto it = fewer.find(name);
        const int extra = count - (it == fewer.end() ? 0 : it->second);
        if (extra != 0) per[name] = extra / files;
        EXPECT_EQ(extra % files, 0) << name << " is not made the same number of times per file";
    }
    for (const auto& [name, count] : fewer) {
        if (more.count(name) == 0) ADD_FAILURE() << name << " made only with fewer files";
    }
    return per;
}

std::string Listed(const Counts& counts) {
    std::string text;
    int total = 0;
    for (const auto& [name, count] : counts) {
        text += "  " + name + " " + std::to_string(count) + "\n";
        total += count;
    }
    return text + "  total " + std::to_string(total) + "\n";
}

TEST(PlatformCallsStandin, EachFileMakesThePinnedCalls) {
    // What the process does once (a module looked up, the version asked)
    // is done before the counted runs.
    InstallAndCommit(1, 1);
    const PhaseCounts base = InstallAndCommit(2, 2);
    const PhaseCounts moreChanged = InstallAndCommit(5, 2);
    const PhaseCounts moreUnchanged = InstallAndCommit(2, 5);
    const Counts changedPass = PerFile(moreChanged.pass, base.pass, 3);
    const Counts unchangedPass = PerFile(moreUnchanged.pass, base.pass, 3);
    const Counts changedCommit = PerFile(moreChanged.end, base.end, 3);
    const Counts unchangedCommit = PerFile(moreUnchanged.end, base.end, 3);
    const Counts changedRollback =
        PerFile(InstallAndEnd(5, 2, true).end, InstallAndEnd(2, 2, true).end, 3);
    std::printf("calls per changed file, update:\n%s", Listed(changedPass).c_str());
    std::printf("calls per unchanged file, update:\n%s", Listed(unchangedPass).c_str());
    std::printf("calls per changed file, commit:\n%s", Listed(changedCommit).c_str());
    std::printf("calls per changed file, rollback:\n%s", Listed(changedRollback).c_str());

    // A file whose backup is made, its bytes' digest taken (one hash object;
    // the pass opens the algorithm provider once, for all its files),
    // recorded and written over. Its folder, held for the set, tells where it
    // must lead: nothing is looked up by name before its one open. Whether
    // the record has an entry for it is answered from the record the pass
    // read at its start. The rule folds letters through a case table it
    // keeps for the whole pass, so no file maps case again.
    const Counts expectedChangedPass = {
        {"BCryptCreateHash", 1},
        {"BCryptDestroyHash", 1},
        {"BCryptFinishHash", 1},
        {"BCryptHashData", 1},
        {"CloseHandle", 2},
        {"CreateFileW", 2},
        {"FindNextFileW", 1},
        {"GetFileInformationByHandleEx", 3},
        {"GetFinalPathNameByHandleW", 2},
        {"ReadFile", 1},
        {"RegSetValueExW", 1},
        {"SetEndOfFile", 1},
        {"SetFileInformationByHandle", 1},
        {"SetFilePointerEx", 1},
        {"WriteFile", 2},
    };
    // A file that is read and left alone.
    const Counts expectedUnchangedPass = {
        {"CloseHandle", 1},
        {"CreateFileW", 1},
        {"FindNextFileW", 1},
        {"GetFileInformationByHandleEx", 1},
        {"GetFinalPathNameByHandleW", 1},
        {"ReadFile", 1},
    };
    // Its backup checked and deleted; the record goes whole, once.
    // The backup is held to where the record says its file led: the handle
    // that deletes it is the only one opened on it, and its owner is read
    // through it. The stand-in's files are the process's own, so the owner
    // is compared with the system's and the administrators' accounts and
    // then with the token's user; on Windows a backup LocalSystem made is
    // the administrators'. Those accounts are made, and the token asked,
    // once for the whole commit, not per file.
    const Counts expectedChangedCommit = {
        {"CloseHandle", 1},
        {"CreateFileW", 1},
        {"EqualSid", 3},
        {"GetFileAttributesW", 1},
        {"GetFileInformationByHandleEx", 2},
        {"GetFinalPathNameByHandleW", 1},
        {"GetSecurityInfo", 1},
        {"LocalFree", 1},
        {"RegEnumValueW", 1},
        {"SetFileInformationByHandle", 1},
    };
    // Its backup's bytes checked against the recorded digest through a
    // handle held while they are copied back over the file, its entry
    // forgotten, then the backup deleted after its owner is read, with the
    // accounts made once for the whole rollback as at commit.
    const Counts expectedChangedRollback = {
        {"BCryptCreateHash", 1},
        {"BCryptDestroyHash", 1},
        {"BCryptFinishHash", 1},
        {"BCryptHashData", 1},
        {"CloseHandle", 4},
        {"CreateFileW", 4},
        {"EqualSid", 3},
        {"GetFileAttributesW", 2},
        {"GetFileInformationByHandleEx", 8},
        {"GetFileSize", 1},
        {"GetFinalPathNameByHandleW", 4},
        {"GetSecurityInfo", 1},
        {"LocalFree", 1},
        {"ReadFile", 4},
        {"RegDeleteValueW", 1},
        {"RegEnumValueW", 1},
        {"SetEndOfFile", 1},
        {"SetFileInformationByHandle", 2},
        {"WriteFile", 1},
    };
    EXPECT_EQ(changedPass, expectedChangedPass);
    EXPECT_EQ(unchangedPass, expectedUnchangedPass);
    EXPECT_EQ(changedCommit, expectedChangedCommit);
    EXPECT_EQ(changedRollback, expectedChangedRollback);
    // A file the update left alone has nothing to commit.
    EXPECT_EQ(unchangedCommit, Counts{});
}

// A set whose folder is named by its 8.3 alias: the long name of each file,
// under which the record knows it, is learnt once per file, whatever its
// update records of it (its backup, a file made and then its identity, a
// repair's earlier entry). Learning a missing file's takes two calls: the
// file's, which is not found, then its folder's.
TEST(PlatformCallsStandin, AFileNamedByAnAliasHasItsLongNameLearntOnce) {
    const std::wstring base = NewTestDirectory();
    const std::wstring folder = base + L"Folder of the product";
    WriteBytes(folder + L"\\keep.dat", "");
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(folder.c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    FindClose(search);
    const std::wstring alias = found.cAlternateFileName;
    ASSERT_FALSE(alias.empty());
    const std::wstring named = base + alias + L"\\";

    // The calls of one pass over `files` files of the folder, each changed
    // or (`created`) each made by a set of its own; with `repair`, the pass
    // runs again over what the first recorded, before any commit.
    const auto longNameCalls = [&](int files, bool created, bool repair) {
        std::vector<SetRow> sets;
        std::vector<RuleRow> rules;
        for (int i = 0; i < files; ++i) {
            const std::wstring name = L"f" + std::to_wstring(i) + L".txt";
            if (!created) WriteBytes(folder + L"\\" + name, "alpha beta gamma\r\n");
            const std::wstring key = L"S" + std::to_wstring(i);
            sets.push_back({key, name, L"", named, morvane::SetOption::ApplyOnInstall});
            if (created) {
                rules.push_back(
                    {key, L"made text", L"", morvane::RuleOption::CreateIfMissing, 1, 2});
            } else {
                // A change each pass makes again.
                rules.push_back({key, L"gamma", L"gamma+", 0, 1, 0});
            }
        }
        const std::wstring data = ActionDataText(sets, rules, kProduct);
        for (int pass = 0; pass < (repair ? 2 : 1); ++pass) {
            standin::ClearCallLog();
            const MSIHANDLE session = standin::CreateSession();
            standin::RunAsScriptAction(session, data, standin::ScriptActionKind::Deferred);
            EXPECT_EQ(OnMorvaneConfig(session), 0u);
        }
        const int calls = static_cast<int>(standin::CallsOf("GetLongPathNameW").size());
        const MSIHANDLE session = standin::CreateSession();
        standin::RunAsScriptAction(session, data, standin::ScriptActionKind::Rollback);
        EXPECT_EQ(OnMorvaneRollback(session), 0u);
        for (int i = 0; i < files; ++i) {
            DeleteFileW((folder + L"\\f" + std::to_wstring(i) + L".txt").c_str());
        }
        return calls;
    };
    struct Case {
        const char* name;
        bool created, repair;
        int perFile;
    };
    const Case cases[] = {
        {"changed", false, false, 1},
        {"created", true, false, 2},
        {"changed again", false, true, 1},
    };
    for (const Case& c : cases) {
        const int perFile =
            (longNameCalls(5, c.created, c.repair) - longNameCalls(2, c.created, c.repair)) / 3;
        std::printf("long names asked per file, %s: %d\n", c.name, perFile);
        EXPECT_EQ(perFile, c.perFile) << "case: " << c.name;
    }
}

// Each message of the pass is a call into the installer's process, dearer
// than a small file's update: the file at hand and the progress go at a
// pace, the log's lines a hundred at a time. So a set's messages cost a few
// installer calls, whatever its number of files, and a hundred more files
// changed one information message more.
TEST(PlatformCallsStandin, TheInstallerIsCalledAFewTimesPerSet) {
    InstallAndCommit(1, 1);
    const PhaseCounts hundred = InstallAndCommit(100, 0);
    const PhaseCounts twoHundred = InstallAndCommit(200, 0);
    const PhaseCounts moreUnchanged = InstallAndCommit(100, 100);
    std::printf("installer calls of a pass over 100 changed files:\n%s",
                Listed(hundred.passInstaller).c_str());

    // The action's data (a probe of its length, then the text); four
    // messages: the set's first file, its progress at its end, and its 101
    // lines (each file's and the set's) in two information messages.
    const Counts expectedHundred = {
        {"MsiCloseHandle", 4},    {"MsiCreateRecord", 4},     {"MsiGetPropertyW", 2},
        {"MsiProcessMessage", 4}, {"MsiRecordSetInteger", 2}, {"MsiRecordSetStringW", 5},
    };
    EXPECT_EQ(hundred.passInstaller, expectedHundred);
    int total = 0;
    for (const auto& [name, count] : hundred.passInstaller) total += count;
    EXPECT_LE(total, 3 * 100) << "at most 3 installer calls per changed file";

    // A hundred files more: one information message more.
    const Counts expectedMore = {{"MsiCloseHandle", 1},
                                 {"MsiCreateRecord", 1},
                                 {"MsiProcessMessage", 1},
                                 {"MsiRecordSetStringW", 2}};
    EXPECT_EQ(PerFile(twoHundred.passInstaller, hundred.passInstaller, 1), expectedMore);
    // Unchanged files have no line.
    EXPECT_EQ(PerFile(moreUnchanged.passInstaller, hundred.passInstaller, 1), Counts{});
}

}  // namespace
