// GiveBackOnUninstall through the deferred exports on the stand-in: an
// installation and its commit, what a user does to the file meanwhile, then
// the uninstall's give-back with its commit or rollback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/DeferredActions.h"
#include "backup/GiveBackStore.h"
#include "model/FileSet.h"
#include "model/UpdateRule.h"
#include "standin/MsiControl.h"
#include "standin/SecurityControl.h"
#include "support/ActionDataText.h"
#include "support/GiveBackScenario.h"
#include "support/TestFiles.h"
#include "support/TestRegistry.h"

using morvane::RuleOption;
using morvane::SetOption;
using namespace morvane::test;

namespace {

const std::wstring kProduct = L"{22222222-2222-3333-4444-555555555555}";
const std::string& kOriginal = kGiveBackOriginal;
const std::string& kLeft = kGiveBackLeft;

class GiveBackFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        DeleteRegistryTree(L"Software\\Velmora");
        dir = NewTestDirectory();
        file = dir + L"settings.ini";
        made = dir + L"made.txt";
        WriteBytes(file, kOriginal);
        sets = GiveBackSets(dir);
        rules = GiveBackRules();
    }
    void TearDown() override { DeleteRegistryTree(L"Software\\Velmora"); }

    std::wstring InstallData() const { return ActionDataText(sets, rules, kProduct); }
    // The uninstall's data: the same sets, named as given back.
    std::wstring UninstallData() const {
        return WithProperty(ActionDataText(sets, rules, kProduct), L"MorvaneGiveBackSets",
                            L"Shared\nMade\n");
    }
    void InstallAndCommit() {
        ASSERT_EQ(RunScriptAction(standin::ScriptActionKind::Deferred, InstallData()).result, 0u);
        ASSERT_EQ(RunScriptAction(standin::ScriptActionKind::Commit, InstallData()).result, 0u);
        ASSERT_EQ(ReadBytes(file), kLeft);
        ASSERT_TRUE(FileExists(dir + L"settings.ini.back")) << "the original is kept";
        ASSERT_EQ(morvane::ReadGiveBackEntries(kProduct).size(), 2u);
    }
    ActionRun Uninstall() {
        return RunScriptAction(standin::ScriptActionKind::Deferred, UninstallData());
    }
    ActionRun Commit() {
        return RunScriptAction(standin::ScriptActionKind::Commit, UninstallData());
    }

    std::wstring dir, file, made;
    std::vector<SetRow> sets;
    std::vector<RuleRow> rules;
};

// Each outcome of the changed file: what it holds after the uninstall and
// its commit, the log line or error that says so, and what lies beside it.
TEST_F(GiveBackFixture, EachOutcomeOfAChangedFile) {
    struct Case {
        const char* name;
        const char* userText;  // null: the file was deleted; "": left as installed
        std::string after;
        const wchar_t* line;
        const wchar_t* number;
        std::string beside;  // settings.ini.orig
    };
    const std::string userEdit =
        "[Log]\r\nLevel=warning\r\nSize=10\r\n\r\n[Paths]\r\nHome=D:\\mine\r\n";
    const std::string merged =
        "[Log]\r\nLevel=debug\r\nSize=10\r\n\r\n[Paths]\r\nHome=D:\\mine\r\n";
    const std::string sameLine = "[Log]\r\nLevel=error\r\nSize=10\r\n\r\n[Paths]\r\nHome=C:\\x\r\n";
    const Case cases[] = {
        {"left as installed", "", kOriginal, L"gave ", nullptr, ""},
        {"the original already", kOriginal.c_str(), kOriginal, L"holds its original already",
         nullptr, ""},
        {"edited elsewhere", userEdit.c_str(), merged, L"took the installation's change out",
         nullptr, ""},
        {"edited on the same line", sameLine.c_str(), sameLine, nullptr, L"4145", kOriginal},
        {"deleted", nullptr, "", L"is gone", nullptr, ""},
    };
    for (const Case& c : cases) {
        SetUp();
        InstallAndCommit();
        if (c.userText == nullptr) {
            RemoveFile(file);
        } else if (*c.userText != '\0') {
            WriteBytes(file, c.userText);
        }
        const ActionRun run = Uninstall();
        EXPECT_EQ(run.result, 0u) << "case: " << c.name;
        EXPECT_EQ(Commit().result, 0u) << "case: " << c.name;
        if (c.userText == nullptr) {
            EXPECT_FALSE(FileExists(file)) << "case: " << c.name;
        } else {
            EXPECT_EQ(ReadBytes(file), c.after) << "case: " << c.name;
        }
        if (c.line != nullptr) {
            EXPECT_NE(run.Lines().find(c.line), std::wstring::npos) << "case: " << c.name << "\n"
                                                                    << Narrow(run.Lines());
        }
        const std::vector<std::wstring> numbers = run.Numbers();
        if (c.number != nullptr) {
            ASSERT_EQ(numbers.size(), 1u) << "case: " << c.name;
            EXPECT_EQ(numbers[0], c.number) << "case: " << c.name;
        } else {
            EXPECT_TRUE(numbers.empty()) << "case: " << c.name << " " << Narrow(numbers.at(0));
        }
        EXPECT_EQ(FileExists(dir + L"settings.ini.orig"), !c.beside.empty()) << "case: " << c.name;
        if (!c.beside.empty()) {
            EXPECT_EQ(ReadBytes(dir + L"settings.ini.orig"), c.beside) << "case: " << c.name;
        }
        // The kept original, the uninstall's own backups and the store are gone.
        for (const std::wstring& name : EntriesOf(dir)) {
            EXPECT_EQ(name.find(L".back"), std::wstring::npos)
                << "case: " << c.name << " left " << Narrow(name);
        }
        EXPECT_FALSE(RegistryKeyExists(L"Software\\Velmora")) << "case: " << c.name;
        TearDown();
    }
}

TEST_F(GiveBackFixture, ACreatedFileGoesUnlessChangedSince) {
    InstallAndCommit();
    ASSERT_TRUE(FileExists(made));
    ActionRun run = Uninstall();
    ASSERT_EQ(Commit().result, 0u);
    EXPECT_FALSE(FileExists(made));
    EXPECT_NE(run.Lines().find(L"deleted " + made), std::wstring::npos) << Narrow(run.Lines());

    SetUp();
    InstallAndCommit();
    WriteBytes(made, "the user's own notes\r\n");
    run = Uninstall();
    ASSERT_EQ(Commit().result, 0u);
    EXPECT_EQ(ReadBytes(made), "the user's own notes\r\n");
    ASSERT_EQ(run.Numbers(), std::vector<std::wstring>{L"4146"});

    // The installation's bytes, but another user owns the file (took it
    // over): it is that user's, and stays.
    SetUp();
    InstallAndCommit();
    const std::string left = ReadBytes(made);
    ASSERT_TRUE(standin::SetOwner(made, standin::Owner::AnotherUser));
    run = Uninstall();
    ASSERT_EQ(Commit().result, 0u);
    EXPECT_EQ(ReadBytes(made), left);
    ASSERT_EQ(run.Numbers(), std::vector<std::wstring>{L"4146"});
}

// The commit of the uninstall deletes the kept original only when a trusted
// account owns it: a file of another user's under its name (put there in its
// place, with the original's bytes, so that the give-back took it) is left,
// and the commit names it (4149).
TEST_F(GiveBackFixture, AKeptOriginalAnotherUserOwnsIsLeft) {
    InstallAndCommit();
    const std::wstring kept = dir + L"settings.ini.back";
    ASSERT_TRUE(standin::SetOwner(kept, standin::Owner::AnotherUser));
    EXPECT_EQ(Uninstall().result, 0u);
    const ActionRun commit = Commit();
    EXPECT_EQ(commit.result, 0u);
    EXPECT_EQ(ReadBytes(file), kOriginal);
    EXPECT_EQ(ReadBytes(kept), kOriginal);
    EXPECT_EQ(commit.Numbers(), std::vector<std::wstring>{L"4149"});
}

// An uninstall that fails after the give-back rolls it back: the files hold
// what the installation left, the kept original and the store stay, and a
// later uninstall still gives them back.
TEST_F(GiveBackFixture, AFailedUninstallRollsTheGiveBackBack) {
    InstallAndCommit();
    ASSERT_EQ(Uninstall().result, 0u);
    ASSERT_EQ(ReadBytes(file), kOriginal);
    ASSERT_FALSE(FileExists(made));
    ASSERT_EQ(RunScriptAction(standin::ScriptActionKind::Rollback, UninstallData()).result, 0u);
    EXPECT_EQ(ReadBytes(file), kLeft);
    EXPECT_TRUE(FileExists(made));
    EXPECT_TRUE(FileExists(dir + L"settings.ini.back"));
    EXPECT_EQ(morvane::ReadGiveBackEntries(kProduct).size(), 2u);
    EXPECT_TRUE(morvane::ReadPendingGiveBacks(kProduct).empty());

    ASSERT_EQ(Uninstall().result, 0u);
    ASSERT_EQ(Commit().result, 0u);
    EXPECT_EQ(ReadBytes(file), kOriginal);
    EXPECT_FALSE(FileExists(made));
    EXPECT_FALSE(RegistryKeyExists(L"Software\\Velmora"));
}

// A repair between keeps the first original; what it left is the new
// "left", so the uninstall after it gives the first original back.
TEST_F(GiveBackFixture, ARepairKeepsTheFirstOriginal) {
    InstallAndCommit();
    WriteBytes(file, "[Log]\r\nLevel=debug\r\nSize=20\r\n");
    ASSERT_EQ(RunScriptAction(standin::ScriptActionKind::Deferred, InstallData()).result, 0u);
    ASSERT_EQ(RunScriptAction(standin::ScriptActionKind::Commit, InstallData()).result, 0u);
    ASSERT_EQ(ReadBytes(file), "[Log]\r\nLevel=warning\r\nSize=20\r\n");
    morvane::GiveBackEntry entry;
    ASSERT_TRUE(morvane::LookUpGiveBackEntry(file, kProduct, entry));
    EXPECT_EQ(entry.BackupPath, dir + L"settings.ini.back");
    EXPECT_EQ(ReadBytes(entry.BackupPath), kOriginal);

    ASSERT_EQ(Uninstall().result, 0u);
    ASSERT_EQ(Commit().result, 0u);
    EXPECT_EQ(ReadBytes(file), kOriginal);
}

// Two sets with the option change one file in one pass: the first original
// is kept once, the entry is the first set's and holds what the last set
// left, so the uninstall gives the first original back and leaves no backup.
TEST_F(GiveBackFixture, TwoSetsOnOneFileKeepTheFirstOriginalOnce) {
    sets.push_back({L"Sizes", L"settings.ini", L"", dir,
                    SetOption::ApplyOnInstall | SetOption::GiveBackOnUninstall});
    rules.push_back({L"Sizes", L"Size=10", L"Size=20", 0, 1, 0});
    ASSERT_EQ(RunScriptAction(standin::ScriptActionKind::Deferred, InstallData()).result, 0u);
    ASSERT_EQ(RunScriptAction(standin::ScriptActionKind::Commit, InstallData()).result, 0u);
    const std::string both = "[Log]\r\nLevel=warning\r\nSize=20\r\n\r\n[Paths]\r\nHome=C:\\x\r\n";
    ASSERT_EQ(ReadBytes(file), both);
    std::vector<std::wstring> backups;
    for (const std::wstring& name : EntriesOf(dir)) {
        if (name.find(L".back") != std::wstring::npos) backups.push_back(name);
    }
    EXPECT_EQ(backups, std::vector<std::wstring>{L"settings.ini.back"});
    EXPECT_EQ(ReadBytes(dir + L"settings.ini.back"), kOriginal);
    morvane::GiveBackEntry entry;
    ASSERT_TRUE(morvane::LookUpGiveBackEntry(file, kProduct, entry));
    EXPECT_EQ(entry.SetKey, L"Shared");

    const ActionRun run =
        RunScriptAction(standin::ScriptActionKind::Deferred,
                        WithProperty(ActionDataText(sets, rules, kProduct), L"MorvaneGiveBackSets",
                                     L"Shared\nMade\nSizes\n"));
    ASSERT_EQ(run.result, 0u);
    EXPECT_NE(run.Lines().find(L"gave " + file + L" its original back"), std::wstring::npos)
        << Narrow(run.Lines());
    ASSERT_EQ(Commit().result, 0u);
    EXPECT_EQ(ReadBytes(file), kOriginal);
    for (const std::wstring& name : EntriesOf(dir)) {
        EXPECT_EQ(name.find(L".back"), std::wstring::npos) << Narrow(name);
    }
}

// What a user did to a file of a set of path rules, and what its give-back
// leaves: the file's text and whether the original is put beside it.
struct UserEdit {
    const char* name;
    std::string user;
    std::string after;
    bool beside;
};

class ValueGiveBackFixture : public GiveBackFixture {
  protected:
    // Installs and commits the one set over `name` holding `original`
    // (which its rules turn into `installed`), lets the user make each edit,
    // and uninstalls.
    void ExpectGivenBack(const std::wstring& name, const std::string& original,
                         const std::string& installed, const std::vector<UserEdit>& edits) {
        const std::wstring file = dir + name;
        for (const UserEdit& edit : edits) {
            DeleteRegistryTree(L"Software\\Velmora");
            WriteBytes(file, original);
            RemoveFile(file + L".orig");
            ASSERT_EQ(RunScriptAction(standin::ScriptActionKind::Deferred, InstallData()).result,
                      0u);
            ASSERT_EQ(RunScriptAction(standin::ScriptActionKind::Commit, InstallData()).result, 0u);
            ASSERT_EQ(ReadBytes(file), installed);
            WriteBytes(file, edit.user);
            const std::wstring uninstall = WithProperty(
                ActionDataText(sets, rules, kProduct), L"MorvaneGiveBackSets", sets[0].key + L"\n");
            ASSERT_EQ(RunScriptAction(standin::ScriptActionKind::Deferred, uninstall).result, 0u)
                << edit.name;
            ASSERT_EQ(RunScriptAction(standin::ScriptActionKind::Commit, uninstall).result, 0u)
                << edit.name;
            EXPECT_EQ(ReadBytes(file), edit.after) << edit.name;
            EXPECT_EQ(FileExists(file + L".orig"), edit.beside) << edit.name;
            if (edit.beside) {
                EXPECT_EQ(ReadBytes(file + L".orig"), original) << edit.name;
            }
        }
    }
};

// A set of JSON path rules is given back value by value: a user's edit of
// another value on the installation's own line stays, and the installation's
// value goes; an edit of the installation's value keeps the file's text.
TEST_F(ValueGiveBackFixture, JsonPathRulesAreGivenBackValueByValue) {
    sets = {{L"Json", L"app.json", L"", dir,
             SetOption::ApplyOnInstall | SetOption::GiveBackOnUninstall}};
    rules = {{L"Json", L"/log/level", L"warning", RuleOption::JsonPath, 1, 0}};
    ExpectGivenBack(
        L"app.json", "{\"log\": {\"level\": \"debug\", \"size\": 10}}",
        "{\"log\": {\"level\": \"warning\", \"size\": 10}}",
        {
            {"another value", "{\"log\": {\"level\": \"warning\", \"size\": 20}}",
             "{\"log\": {\"level\": \"debug\", \"size\": 20}}", false},
            {"the installation's value", "{\"log\": {\"level\": \"error\", \"size\": 10}}",
             "{\"log\": {\"level\": \"error\", \"size\": 10}}", true},
        });
}

// A set of XML path rules too: a user's edit of another attribute on the
// installation's own line stays (a merge by lines finds both changes on one
// line and keeps the file), and the installation's value goes; an edit of
// that value, or a file that is no longer well-formed, keeps the file's text
// and puts the original beside it.
TEST_F(ValueGiveBackFixture, XmlPathRulesAreGivenBackValueByValue) {
    sets = {{L"Xml", L"app.config", L"", dir,
             SetOption::ApplyOnInstall | SetOption::GiveBackOnUninstall}};
    rules = {{L"Xml", L"/c/log/@level", L"warning", RuleOption::XmlPath, 1, 0}};
    ExpectGivenBack(L"app.config", "<c><log level=\"debug\" size=\"10\"/></c>",
                    "<c><log level=\"warning\" size=\"10\"/></c>",
                    {
                        {"another value", "<c><log level=\"warning\" size=\"20\"/></c>",
                         "<c><log level=\"debug\" size=\"20\"/></c>", false},
                        {"the installation's value", "<c><log level=\"error\" size=\"10\"/></c>",
                         "<c><log level=\"error\" size=\"10\"/></c>", true},
                        {"no longer well-formed", "<c><log level=\"warning\" size=\"20\"></c>",
                         "<c><log level=\"warning\" size=\"20\"></c>", true},
                    });
}

// A package without the option behaves as before: nothing is kept past commit.
TEST_F(GiveBackFixture, WithoutTheOptionNothingIsKept) {
    for (SetRow& set : sets) set.options = SetOption::ApplyOnInstall;
    ASSERT_EQ(RunScriptAction(standin::ScriptActionKind::Deferred, InstallData()).result, 0u);
    ASSERT_EQ(RunScriptAction(standin::ScriptActionKind::Commit, InstallData()).result, 0u);
    EXPECT_FALSE(FileExists(dir + L"settings.ini.back"));
    EXPECT_FALSE(RegistryKeyExists(L"Software\\Velmora"));
}

// A major upgrade: version 1 (kProduct, the fixture's sets) removed by
// version 2 (kNewProduct), whose Shared set turns Level=warning into
// Level=error, with GiveBackOnUninstall or without it.
class MajorUpgradeFixture : public GiveBackFixture {
  protected:
    const std::wstring kNewProduct = L"{44444444-2222-3333-4444-555555555555}";

    // Version 2's data: with the set, the same two sets with the option;
    // without it, Shared without the option and no Made set.
    std::wstring NewVersionData(bool withTheSet, bool removal = false) const {
        std::vector<SetRow> newSets = {
            {L"Shared", L"settings.ini", L"", dir,
             SetOption::ApplyOnInstall | (withTheSet ? SetOption::GiveBackOnUninstall : 0)}};
        std::vector<RuleRow> newRules = {{L"Shared", L"Level=warning", L"Level=error", 0, 1, 0}};
        if (withTheSet) {
            newSets.push_back(sets[1]);
            newRules.push_back(rules[1]);
        }
        const std::wstring data = ActionDataText(newSets, newRules, kNewProduct);
        return removal ? WithProperty(data, L"MorvaneGiveBackSets", L"Shared\nMade\n") : data;
    }
    // Version 1's removal as the upgrade runs it.
    std::wstring RemovalForUpgrade() const {
        return WithProperty(UninstallData(), L"UPGRADINGPRODUCTCODE", kNewProduct);
    }
    ActionRun RunAndCommit(const std::wstring& data) {
        ActionRun run = RunScriptAction(standin::ScriptActionKind::Deferred, data);
        EXPECT_EQ(run.result, 0u);
        EXPECT_EQ(RunScriptAction(standin::ScriptActionKind::Commit, data).result, 0u);
        return run;
    }
    std::wstring BackupOf(const std::wstring& product, const std::wstring& path) const {
        morvane::GiveBackEntry entry;
        return morvane::LookUpGiveBackEntry(path, product, entry) ? entry.BackupPath : L"";
    }
};

// The old version's removal (RemoveExistingProducts before the new version's
// files) hands its entries over and writes nothing; the new version with the
// set takes them over and changes the file from there; its own removal gives
// the first original back.
TEST_F(MajorUpgradeFixture, WithTheSetTheOriginalsAreCarriedOver) {
    InstallAndCommit();
    const ActionRun removal = RunAndCommit(RemovalForUpgrade());
    EXPECT_NE(removal.Lines().find(L"handed " + file + L" over to the new version " + kNewProduct),
              std::wstring::npos)
        << Narrow(removal.Lines());
    EXPECT_TRUE(removal.Numbers().empty());
    EXPECT_EQ(ReadBytes(file), kLeft);
    EXPECT_TRUE(FileExists(made));
    EXPECT_TRUE(morvane::ReadGiveBackEntries(kProduct).empty());
    EXPECT_EQ(morvane::ReadGiveBackEntries(kNewProduct).size(), 2u);
    EXPECT_EQ(morvane::ReadHandedOver(kNewProduct).size(), 2u);
    EXPECT_EQ(ReadBytes(dir + L"settings.ini.back"), kOriginal);

    const ActionRun install = RunAndCommit(NewVersionData(true));
    EXPECT_NE(install.Lines().find(L"took " + file + L" over from the version " + kProduct),
              std::wstring::npos)
        << Narrow(install.Lines());
    EXPECT_EQ(ReadBytes(file), "[Log]\r\nLevel=error\r\nSize=10\r\n\r\n[Paths]\r\nHome=C:\\x\r\n");
    EXPECT_TRUE(morvane::ReadHandedOver(kNewProduct).empty());
    EXPECT_EQ(BackupOf(kNewProduct, file), dir + L"settings.ini.back") << "the first original";
    for (const std::wstring& name : EntriesOf(dir)) {
        EXPECT_TRUE(name.find(L".back") == std::wstring::npos || name == L"settings.ini.back")
            << Narrow(name);
    }

    RunAndCommit(NewVersionData(true, true));
    EXPECT_EQ(ReadBytes(file), kOriginal);
    EXPECT_FALSE(FileExists(made));
    EXPECT_FALSE(RegistryKeyExists(L"Software\\Velmora"));
}

// A new version without the set gives the files back before its own rules
// run (a created file nobody changed is deleted), and keeps nothing.
TEST_F(MajorUpgradeFixture, WithoutTheSetTheNewVersionGivesTheFilesBack) {
    InstallAndCommit();
    RunAndCommit(RemovalForUpgrade());
    const ActionRun install = RunAndCommit(NewVersionData(false));
    EXPECT_NE(install.Lines().find(L"gave " + file + L" its original back"), std::wstring::npos)
        << Narrow(install.Lines());
    EXPECT_TRUE(install.Numbers().empty());
    EXPECT_EQ(ReadBytes(file), kOriginal) << "version 2's rule finds no Level=warning";
    EXPECT_FALSE(FileExists(made));
    for (const std::wstring& name : EntriesOf(dir)) {
        EXPECT_EQ(name.find(L".back"), std::wstring::npos) << Narrow(name);
    }
    EXPECT_FALSE(RegistryKeyExists(L"Software\\Velmora"));
}

// RemoveExistingProducts after the new version's files: the new version
// kept what the old one left as its original; the old version's removal
// gives its entry the first original, and what the new version kept goes.
TEST_F(MajorUpgradeFixture, TheNewVersionInstalledFirstGetsTheFirstOriginal) {
    InstallAndCommit();
    RunAndCommit(NewVersionData(true));
    const std::wstring secondBackup = BackupOf(kNewProduct, file);
    ASSERT_NE(secondBackup, dir + L"settings.ini.back");
    ASSERT_EQ(ReadBytes(secondBackup), kLeft);
    const std::string v2Left = ReadBytes(file);

    RunAndCommit(RemovalForUpgrade());
    EXPECT_EQ(ReadBytes(file), v2Left);
    EXPECT_EQ(BackupOf(kNewProduct, file), dir + L"settings.ini.back");
    EXPECT_FALSE(FileExists(secondBackup));
    EXPECT_TRUE(morvane::ReadGiveBackEntries(kProduct).empty());
    // The new version left made.txt as it found it, so it kept nothing of
    // it: the old version cannot tell that the new one ran already, and
    // hands it over marked, for the new version's next run.
    const std::vector<morvane::HandedOver> marks = morvane::ReadHandedOver(kNewProduct);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].Path, made);
    EXPECT_EQ(marks[0].FromProduct, kProduct);

    RunAndCommit(NewVersionData(true, true));
    EXPECT_EQ(ReadBytes(file), kOriginal);
    EXPECT_FALSE(FileExists(made));
    EXPECT_FALSE(RegistryKeyExists(L"Software\\Velmora"));
}

// A removal for an upgrade that rolls back hands nothing over.
TEST_F(MajorUpgradeFixture, ARolledBackRemovalHandsNothingOver) {
    InstallAndCommit();
    ASSERT_EQ(RunScriptAction(standin::ScriptActionKind::Deferred, RemovalForUpgrade()).result, 0u);
    ASSERT_EQ(RunScriptAction(standin::ScriptActionKind::Rollback, RemovalForUpgrade()).result, 0u);
    EXPECT_EQ(ReadBytes(file), kLeft);
    EXPECT_EQ(morvane::ReadGiveBackEntries(kProduct).size(), 2u);
    EXPECT_TRUE(morvane::ReadPendingGiveBacks(kProduct).empty());
    EXPECT_FALSE(RegistryKeyExists(morvane::GiveBackKeyPath(kNewProduct)));
}

}  // namespace
