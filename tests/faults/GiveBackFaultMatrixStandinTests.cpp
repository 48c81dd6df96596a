// The uninstall's give-back with every platform call it makes failing, or
// raising std::bad_alloc, in turn, over four files that take its four ways of
// writing: an untouched file that gets its original back, one a user edited
// elsewhere (merged), one a user edited on the installation's line (kept,
// with the original beside it) and a created file (deleted). After each
// fault the uninstall either fails, and its rollback gives every file what
// it held before the uninstall; or it succeeds and commits, and every file is
// either given back or as before, with a message for each one that is not,
// and its original still on the disk.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "actions/DeferredActions.h"
#include "backup/GiveBackStore.h"
#include "faults/FaultArming.h"
#include "model/FileSet.h"
#include "model/UpdateRule.h"
#include "standin/Faults.h"
#include "standin/MsiControl.h"
#include "support/ActionDataText.h"
#include "support/TestFiles.h"
#include "support/TestRegistry.h"
#include "support/TestShard.h"

namespace morvane::faults {
namespace {

using test::Narrow;

const std::wstring kGiveBackProduct = L"{33333333-2222-3333-4444-555555555555}";
const std::string kOriginal = "[Log]\r\nLevel=debug\r\nSize=10\r\n\r\n[Paths]\r\nHome=C:\\x\r\n";
const std::string kMerged = "[Log]\r\nLevel=debug\r\nSize=10\r\n\r\n[Paths]\r\nHome=D:\\mine\r\n";
const std::string kUserElsewhere =
    "[Log]\r\nLevel=warning\r\nSize=10\r\n\r\n[Paths]\r\nHome=D:\\mine\r\n";
const std::string kUserSameLine =
    "[Log]\r\nLevel=error\r\nSize=10\r\n\r\n[Paths]\r\nHome=C:\\x\r\n";
const std::string kMade = "made by the installation\r\n";

// The folder's files by name, with their bytes.
using Files = std::map<std::wstring, std::string>;

Files FilesIn(const std::wstring& dir) {
    Files files;
    for (const std::wstring& name : test::EntriesOf(dir)) files[name] = test::ReadBytes(dir + name);
    return files;
}

class GiveBackFaults : public ::testing::Test {
  protected:
    UINT RunAs(standin::ScriptActionKind kind, UINT(__stdcall* action)(MSIHANDLE), bool* said) {
        return RunWith(kind == standin::ScriptActionKind::Deferred && uninstall_ ? uninstallData_
                                                                                 : installData_,
                       kind, action, said);
    }
    UINT RunWith(const std::wstring& data, standin::ScriptActionKind kind,
                 UINT(__stdcall* action)(MSIHANDLE), bool* said) {
        const MSIHANDLE session = standin::CreateSession();
        standin::RunAsScriptAction(session, data, kind);
        const UINT result = action(session);
        standin::ClearFaults();
        if (said != nullptr) {
            *said = false;
            for (const auto& m : standin::MessagesOf(session)) {
                const int type = m.type & 0xFF000000;
                if (type == INSTALLMESSAGE_ERROR || type == INSTALLMESSAGE_WARNING) *said = true;
            }
        }
        return result;
    }

    // A fresh stand-in, the product installed and committed, the files as a
    // user left them; the uninstall not yet run.
    void Prepare() {
        standin::ResetAll();
        test::DeleteRegistryTree(L"Software\\Velmora");
        dir_ = test::NewTestDirectory();
        for (const wchar_t* name : {L"a.ini", L"b.ini", L"c.ini"}) {
            test::WriteBytes(dir_ + name, kOriginal);
        }
        const std::vector<test::SetRow> sets = {
            {L"Shared", L"*.ini", L"", dir_, 0x01 | 0x200},
            {L"Made", L"made.txt", L"", dir_, 0x01 | 0x200},
        };
        const std::vector<test::RuleRow> rules = {
            {L"Shared", L"Level=debug", L"Level=warning", 0, 1, 0},
            {L"Made", kMadeText, L"", 0x20, 1, 0},
        };
        installData_ = test::ActionDataText(sets, rules, kGiveBackProduct);
        const std::size_t sections = installData_.find(L'\x03');
        uninstallData_ = installData_.substr(0, sections) + L'\x02' +
                         test::RowText({L"MorvaneGiveBackSets", L"Shared\nMade\n"}) +
                         installData_.substr(sections);
        uninstall_ = false;
        ASSERT_EQ(RunAs(standin::ScriptActionKind::Deferred, OnMorvaneConfig, nullptr), 0u);
        RunAs(standin::ScriptActionKind::Commit, OnMorvaneCommit, nullptr);
        test::WriteBytes(dir_ + L"b.ini", kUserElsewhere);
        test::WriteBytes(dir_ + L"c.ini", kUserSameLine);
        uninstall_ = true;
    }

    const wchar_t* const kMadeText = L"made by the installation\r\n";
    std::wstring dir_;
    std::wstring installData_;
    std::wstring uninstallData_;
    bool uninstall_ = false;
};

TEST_F(GiveBackFaults, EveryCallOfTheGiveBack) {
    Prepare();
    const Files before = FilesIn(dir_);
    ASSERT_EQ(before.at(L"a.ini.back"), kOriginal);
    ASSERT_EQ(before.at(L"made.txt"), kMade);
    standin::ClearCallLog();
    bool said = false;
    ASSERT_EQ(RunAs(standin::ScriptActionKind::Deferred, OnMorvaneConfig, &said), 0u);
    const std::vector<Call> calls = PhaseCalls();
    ASSERT_TRUE(said) << "the conflict of c.ini is told";
    RunAs(standin::ScriptActionKind::Commit, OnMorvaneCommit, nullptr);
    const Files after = FilesIn(dir_);
    ASSERT_EQ(after.at(L"a.ini"), kOriginal);
    ASSERT_EQ(after.at(L"b.ini"), kMerged);
    ASSERT_EQ(after.at(L"c.ini"), kUserSameLine);
    ASSERT_EQ(after.at(L"c.ini.orig"), kOriginal);
    ASSERT_EQ(after.count(L"made.txt"), 0u);

    std::vector<std::string> findings;
    int tried = 0;
    for (int k = 1; k <= static_cast<int>(calls.size()); ++k) {
        if (!test::InThisShard(k) || ReleasesOnly(calls[k - 1].function)) continue;
        for (const FaultKind kind : {FaultKind::Failed, FaultKind::Raised}) {
            const Fault fault = FaultAt(calls, k, kind);
            ++tried;
            Prepare();
            if (std::getenv("GIVEBACK_FAULT_TRACE") != nullptr) {
                std::fprintf(stderr, "%s\n", Name(fault).c_str());
            }
            Arm(fault);
            bool told = false;
            const UINT result = RunAs(standin::ScriptActionKind::Deferred, OnMorvaneConfig, &told);
            if (result != 0) {
                RunAs(standin::ScriptActionKind::Rollback, OnMorvaneRollback, nullptr);
                const Files now = FilesIn(dir_);
                if (now != before) findings.push_back(Name(fault) + ": rollback left other files");
                continue;
            }
            RunAs(standin::ScriptActionKind::Commit, OnMorvaneCommit, nullptr);
            const Files now = FilesIn(dir_);
            bool undone = false;
            for (const wchar_t* name : {L"a.ini", L"b.ini", L"c.ini", L"made.txt"}) {
                const auto found = now.find(name);
                const auto given = after.find(name);
                const auto was = before.find(name);
                const bool asGiven = given == after.end()
                                         ? found == now.end()
                                         : found != now.end() && found->second == given->second;
                const bool asBefore = found != now.end() && found->second == was->second;
                if (!asGiven && !asBefore) {
                    findings.push_back(Name(fault) + ": " + Narrow(name) + " is neither");
                }
                if (!asGiven) undone = true;
                // A file not given back keeps its original on the disk.
                if (!asGiven && std::wstring(name) != L"made.txt") {
                    const auto kept = now.find(std::wstring(name) + L".back");
                    const auto beside = now.find(std::wstring(name) + L".orig");
                    if ((kept == now.end() || kept->second != kOriginal) &&
                        (beside == now.end() || beside->second != kOriginal)) {
                        findings.push_back(Name(fault) + ": the original of " + Narrow(name) +
                                           " is lost");
                    }
                }
            }
            if (undone && !told) findings.push_back(Name(fault) + ": a file was left untold");
        }
    }
    std::printf("give-back fault matrix: %zu calls, %d faults tried, %zu findings\n", calls.size(),
                tried, findings.size());
    std::string shown;
    for (const std::string& finding : findings) shown += "\n  " + finding;
    EXPECT_TRUE(findings.empty()) << findings.size() << " findings:" << shown;
}

// A major upgrade over the same four files, each call faulted in turn: the
// old version's removal hands the entries over, then a new version without
// the sets gives the files back before its own (which change nothing here).
// After each fault either the run fails and its rollback leaves every file,
// kept original and store entry as before it, or it commits and each file
// is either done or as before, with its original still kept by one of the
// two stores and a message said.
class HandOverFaults : public GiveBackFaults {
  protected:
    const std::wstring kNewProduct = L"{55555555-2222-3333-4444-555555555555}";

    std::wstring RemovalData() const {
        const std::size_t sections = uninstallData_.find(L'\x03');
        return uninstallData_.substr(0, sections) + L'\x02' +
               test::RowText({L"UPGRADINGPRODUCTCODE", kNewProduct}) +
               uninstallData_.substr(sections);
    }
    std::wstring NewVersionData() const {
        return test::ActionDataText({{L"Other", L"none.txt", L"", dir_, 0x01}}, {}, kNewProduct);
    }
    // The entries of `names`, in either store, with a kept original that
    // still holds the original (a created file needs none): what is missing.
    std::vector<std::string> Unkept(const std::vector<std::wstring>& names) const {
        std::vector<std::string> lost;
        for (const std::wstring& name : names) {
            GiveBackEntry entry;
            const std::wstring path = dir_ + name;
            if (!LookUpGiveBackEntry(path, kGiveBackProduct, entry) &&
                !LookUpGiveBackEntry(path, kNewProduct, entry)) {
                lost.push_back(Narrow(name) + " has no entry");
            } else if (!entry.Created() && (!test::FileExists(entry.BackupPath) ||
                                            test::ReadBytes(entry.BackupPath) != kOriginal)) {
                lost.push_back(Narrow(name) + " has no kept original");
            }
        }
        return lost;
    }

    // Runs the deferred action of `dataOf()` with every call faulted in
    // turn, then its rollback or commit; `prepare` brings the machine to the
    // state before (in a new folder, which the data names). After a rollback
    // every file is as before; after a commit each is as the unfaulted run
    // left it, as `alsoDone` has it (when given), or as before, told, with
    // its entry and original kept (a created file that stays has no
    // original to lose).
    template <typename Prepare, typename DataOf>
    void Matrix(const char* what, Prepare prepare, DataOf dataOf, const Files* alsoDone = nullptr) {
        const std::vector<std::wstring> names = {L"a.ini", L"b.ini", L"c.ini", L"made.txt"};
        prepare();
        std::wstring data = dataOf();
        const Files before = FilesIn(dir_);
        standin::ClearCallLog();
        ASSERT_EQ(RunWith(data, standin::ScriptActionKind::Deferred, OnMorvaneConfig, nullptr), 0u);
        const std::vector<Call> calls = PhaseCalls();
        RunWith(data, standin::ScriptActionKind::Commit, OnMorvaneCommit, nullptr);
        const Files done = FilesIn(dir_);
        std::vector<std::string> findings;
        int tried = 0;
        for (int k = 1; k <= static_cast<int>(calls.size()); ++k) {
            if (!test::InThisShard(k) || ReleasesOnly(calls[k - 1].function)) continue;
            for (const FaultKind kind : {FaultKind::Failed, FaultKind::Raised}) {
                const Fault fault = FaultAt(calls, k, kind);
                ++tried;
                prepare();
                data = dataOf();
                Arm(fault);
                bool told = false;
                const UINT result =
                    RunWith(data, standin::ScriptActionKind::Deferred, OnMorvaneConfig, &told);
                std::vector<std::wstring> undone;
                if (result != 0) {
                    RunWith(data, standin::ScriptActionKind::Rollback, OnMorvaneRollback, nullptr);
                    if (FilesIn(dir_) != before) {
                        findings.push_back(Name(fault) + ": rollback left other files");
                    }
                    undone = {L"a.ini", L"b.ini", L"c.ini"};
                } else {
                    RunWith(data, standin::ScriptActionKind::Commit, OnMorvaneCommit, nullptr);
                    const Files now = FilesIn(dir_);
                    for (const std::wstring& name : names) {
                        const auto found = now.find(name);
                        const auto want = done.find(name);
                        const bool asDone = want == done.end() ? found == now.end()
                                                               : found != now.end() &&
                                                                     found->second == want->second;
                        const bool asBefore =
                            found != now.end() && found->second == before.at(name);
                        const auto also = alsoDone == nullptr ? done.end() : alsoDone->find(name);
                        const bool asAlso =
                            alsoDone != nullptr &&
                            (also == alsoDone->end()
                                 ? found == now.end()
                                 : found != now.end() && found->second == also->second);
                        if (asAlso) continue;
                        if (!asDone && !asBefore) {
                            findings.push_back(Name(fault) + ": " + Narrow(name) + " is neither");
                        }
                        if (!asDone && name != L"made.txt") undone.push_back(name);
                    }
                    if (!undone.empty() && !told) {
                        findings.push_back(Name(fault) + ": left untold");
                    }
                }
                for (const std::string& lost : Unkept(undone)) {
                    findings.push_back(Name(fault) + ": " + lost);
                }
            }
        }
        std::printf("%s fault matrix: %zu calls, %d faults tried, %zu findings\n", what,
                    calls.size(), tried, findings.size());
        std::string shown;
        for (const std::string& finding : findings) shown += "\n  " + finding;
        EXPECT_TRUE(findings.empty()) << findings.size() << " findings:" << shown;
    }
};

TEST_F(HandOverFaults, EveryCallOfTheHandOver) {
    // A hand-over the store refuses gives the files back instead.
    Prepare();
    ASSERT_EQ(RunAs(standin::ScriptActionKind::Deferred, OnMorvaneConfig, nullptr), 0u);
    RunAs(standin::ScriptActionKind::Commit, OnMorvaneCommit, nullptr);
    const Files givenBack = FilesIn(dir_);
    const auto installed = [this] { Prepare(); };
    Matrix(
        "hand-over", installed, [this] { return RemovalData(); }, &givenBack);
}

TEST_F(HandOverFaults, EveryCallOfTheNewVersionsGiveBack) {
    const auto handedOver = [this] {
        Prepare();
        ASSERT_EQ(
            RunWith(RemovalData(), standin::ScriptActionKind::Deferred, OnMorvaneConfig, nullptr),
            0u);
        RunWith(RemovalData(), standin::ScriptActionKind::Commit, OnMorvaneCommit, nullptr);
        ASSERT_EQ(ReadHandedOver(kNewProduct).size(), 4u);
    };
    Matrix("new version's give-back", handedOver, [this] { return NewVersionData(); });
}

}  // namespace
}  // namespace morvane::faults
