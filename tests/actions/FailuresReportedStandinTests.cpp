// Faults that once ended in silence: each deferred action either does its
// work, or names in the installer's log every file and every record entry it
// left undone, and leaves what it left in a state that a later rollback or
// commit can finish.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "model/FileSet.h"
#include "model/UpdateRule.h"
#include "actions/DeferredActions.h"
#include "filesystem/Win32Api.h"
#include "standin/Faults.h"
#include "standin/FilesControl.h"
#include "standin/MsiControl.h"
#include "standin/RegistryControl.h"
#include "support/ActionDataText.h"
#include "support/TestFiles.h"
#include "support/TestRegistry.h"

using morvane::RuleOption;
using morvane::SetOption;
using namespace morvane::test;

namespace {

const std::wstring kProduct = L"{20202020-2020-4020-8020-202020202020}";
const std::wstring kRecordKey = BackupRecordKey(kProduct);

// One deferred action run as the installer runs it, with what it logged.
struct ActionRun {
    UINT result = 0;
    std::vector<standin::LoggedMessage> messages;

    // Whether a message names `text` (in a field or in its formatted text).
    bool Names(const std::wstring& text) const {
        for (const standin::LoggedMessage& message : messages) {
            if (message.text.find(text) != std::wstring::npos) return true;
            for (const std::wstring& field : message.fields) {
                if (field.find(text) != std::wstring::npos) return true;
            }
        }
        return false;
    }
    // Whether every message is an information line (what was done), none
    // an error or a warning.
    bool SaysNothingWrong() const {
        for (const standin::LoggedMessage& m : messages) {
            if ((m.type & 0xFF000000) != INSTALLMESSAGE_INFO) return false;
        }
        return true;
    }
    // The error numbers logged, each with its first argument.
    std::vector<std::wstring> Errors() const {
        std::vector<std::wstring> errors;
        for (const standin::LoggedMessage& m : messages) {
            if ((m.type & 0xFF000000) != INSTALLMESSAGE_ERROR) continue;
            errors.push_back(m.fields.at(1) + L" " + (m.fields.size() > 2 ? m.fields[2] : L""));
        }
        return errors;
    }
    std::string Shown() const {
        std::string out;
        for (const standin::LoggedMessage& m : messages) {
            out += "\n  ";
            for (const std::wstring& field : m.fields) out += Narrow(field) + " | ";
            out += Narrow(m.text);
        }
        return out;
    }
};

ActionRun RunAs(standin::ScriptActionKind kind, const std::wstring& data) {
    const MSIHANDLE session = standin::CreateSession();
    standin::RunAsScriptAction(session, data, kind);
    ActionRun run;
    switch (kind) {
        case standin::ScriptActionKind::Deferred:
            run.result = OnMorvaneConfig(session);
            break;
        case standin::ScriptActionKind::Rollback:
            run.result = OnMorvaneRollback(session);
            break;
        case standin::ScriptActionKind::Commit:
            run.result = OnMorvaneCommit(session);
            break;
    }
    standin::ClearFaults();
    run.messages = standin::MessagesOf(session);
    return run;
}

ActionRun Update(const std::wstring& data) {
    return RunAs(standin::ScriptActionKind::Deferred, data);
}
ActionRun Rollback(const std::wstring& data) {
    return RunAs(standin::ScriptActionKind::Rollback, data);
}
ActionRun Commit(const std::wstring& data) {
    return RunAs(standin::ScriptActionKind::Commit, data);
}

std::vector<std::wstring> BackupsIn(const std::wstring& dir) {
    std::vector<std::wstring> backups;
    for (const std::wstring& name : EntriesOf(dir)) {
        if (name.size() > 5 && name.compare(name.size() - 5, 5, L".back") == 0) {
            backups.push_back(name);
        }
    }
    return backups;
}

// Three files of one set: a.ini and skip.ini in the set's folder (skip.ini
// excluded), sub\b.ini one folder down.
class ThreeFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = NewTestDirectory();
        WriteBytes(dir + L"a.ini", "old a");
        WriteBytes(dir + L"skip.ini", "old skip");
        WriteBytes(dir + L"sub\\b.ini", "old b");
    }

    std::wstring Data(std::int32_t options, const std::wstring& rollbackDisabled = L"") const {
        return ActionDataText({{L"S", L"*.ini", L"skip.ini", dir, options | SetOption::Recursive}},
                              {{L"S", L"old", L"new", 0, 1, 0}}, kProduct, rollbackDisabled);
    }

    void ExpectAsBefore(const char* name) const {
        EXPECT_EQ(ReadBytes(dir + L"a.ini"), "old a") << "case: " << name;
        EXPECT_EQ(ReadBytes(dir + L"skip.ini"), "old skip") << "case: " << name;
        EXPECT_EQ(ReadBytes(dir + L"sub\\b.ini"), "old b") << "case: " << name;
        EXPECT_TRUE(BackupsIn(dir).empty()) << "case: " << name;
        EXPECT_TRUE(BackupsIn(dir + L"sub").empty()) << "case: " << name;
        EXPECT_FALSE(standin::RegistryKeyExists(kRecordKey)) << "case: " << name;
    }

    std::wstring dir;
};

// A search that fails for another reason than finding nothing is no empty
// folder: what it would have listed is named (4112 with the pattern), and
// with StopOnError the action fails. The excluded mask's search failing
// leaves the files beside it alone, since any of them could be the one to
// leave out.
TEST_F(ThreeFiles, AFailedListingIsReportedAndNothingItHidIsTaken) {
    struct Case {
        const char* name;
        const char* search;       // below dir: the pattern whose search fails
        int nth;                  // which search of that pattern
        std::int32_t options;     // besides Recursive
        const wchar_t* named;     // below dir: what the log names
        bool aUpdated, bUpdated;  // a.ini, sub\b.ini changed without StopOnError
    } cases[] = {
        {"mask search in the folder", "*.ini", 1, 0, L"*.ini", false, true},
        {"mask search in the folder, stop", "*.ini", 1, SetOption::StopOnError, L"*.ini", false,
         false},
        // The excluded mask's listing searches the folders first.
        {"subfolders of the folder", "*", 2, 0, L"*", true, false},
        {"excluded mask in the folder", "skip.ini", 1, 0, L"a.ini", false, true},
        {"excluded mask in the folder, stop", "skip.ini", 1, SetOption::StopOnError, L"a.ini",
         false, false},
        {"excluded mask's subfolders", "*", 1, 0, L"sub\\b.ini", true, false},
        // Cut short after its first file (a.ini) by a failing FindNextFileW.
        {"listing cut short", nullptr, 10, 0, L"*.ini", true, true},
    };
    for (const Case& c : cases) {
        SetUp();
        const std::wstring data = Data(c.options);
        if (c.search != nullptr)
            standin::FailCall("FindFirstFileW:" + Narrow(dir) + c.search, c.nth);
        else
            standin::FailCall("FindNextFileW", c.nth);
        const ActionRun update = Update(data);
        const bool stops = (c.options & SetOption::StopOnError) != 0;
        EXPECT_EQ(update.result, stops ? 1603u : 0u) << "case: " << c.name;
        const std::vector<std::wstring> errors = update.Errors();
        ASSERT_FALSE(errors.empty()) << "case: " << c.name;
        EXPECT_EQ(errors.front(), L"4112 " + dir + c.named) << "case: " << c.name << update.Shown();
        EXPECT_EQ(ReadBytes(dir + L"skip.ini"), "old skip") << "case: " << c.name;
        if (!stops) {
            EXPECT_EQ(ReadBytes(dir + L"a.ini"), c.aUpdated ? "new a" : "old a")
                << "case: " << c.name;
            EXPECT_EQ(ReadBytes(dir + L"sub\\b.ini"), c.bUpdated ? "new b" : "old b")
                << "case: " << c.name;
        }
        Rollback(data);
        ExpectAsBefore(c.name);
    }
}

// Whatever a step of a file's update raises, its link checks included, fails
// that file with the step's number: never a file skipped unseen.
TEST_F(ThreeFiles, ARaiseInAFilesLinkCheckFailsTheFileWithANumber) {
    for (const std::int32_t options : {0, SetOption::StopOnError}) {
        SetUp();
        const std::wstring data = Data(options);
        // The first final path asked for: the set's folder's, as a.ini's
        // update holds it, which tells where a.ini must lead.
        standin::ThrowOnCall("GetFinalPathNameByHandleW", 1);
        const ActionRun update = Update(data);
        EXPECT_EQ(update.result, options != 0 ? 1603u : 0u);
        EXPECT_EQ(update.Errors(), std::vector<std::wstring>{L"4112 " + dir + L"a.ini"})
            << update.Shown();
        EXPECT_EQ(ReadBytes(dir + L"a.ini"), "old a");
        Rollback(data);
        ExpectAsBefore("raise in a link check");
    }
}

// Data that cannot be read is no empty data: the update fails, saying so;
// rollback and commit end in order, saying what they could not do.
TEST_F(ThreeFiles, UnreadableActionDataIsSaid) {
    const std::wstring data = Data(0);
    struct Case {
        standin::ScriptActionKind kind;
        UINT result;
    } cases[] = {{standin::ScriptActionKind::Deferred, 1603u},
                 {standin::ScriptActionKind::Rollback, 0u},
                 {standin::ScriptActionKind::Commit, 0u}};
    for (const Case& c : cases) {
        standin::FailCall("MsiGetPropertyW:CustomActionData", 1);
        const ActionRun run = RunAs(c.kind, data);
        EXPECT_EQ(run.result, c.result);
        EXPECT_TRUE(run.Names(L"CustomActionData")) << run.Shown();
    }
    ExpectAsBefore("unreadable action data");
}

// With RollbackDisabled no rollback comes after the update: a commit that
// cannot read the record says so and leaves the record whole, for the
// installation's commit to finish.
TEST_F(ThreeFiles, WithoutRollbackACommitThatCannotReadTheRecordSaysSo) {
    // The pass reads the entries one by one; its commit enumerates them,
    // a.ini first.
    struct Case {
        const char* call;
        bool raise;
    } cases[] = {{"RegEnumValueW", false}, {"RegEnumValueW", true}};
    for (const Case& c : cases) {
        SetUp();
        const std::wstring data = Data(0, L"1");
        if (c.raise)
            standin::ThrowOnCall(c.call, 1);
        else
            standin::FailCall(c.call, 1);
        const ActionRun update = Update(data);
        EXPECT_EQ(update.result, 0u) << c.call;
        EXPECT_EQ(ReadBytes(dir + L"a.ini"), "new a") << c.call;
        EXPECT_EQ(ReadBytes(dir + L"sub\\b.ini"), "new b") << c.call;
        // a.ini's entry is the one left in every case.
        EXPECT_TRUE(update.Names(dir + L"a.ini")) << c.call << update.Shown();
        const ActionRun commit = Commit(data);
        EXPECT_TRUE(commit.SaysNothingWrong()) << c.call << commit.Shown();
        EXPECT_TRUE(BackupsIn(dir).empty()) << c.call;
        EXPECT_TRUE(BackupsIn(dir + L"sub").empty()) << c.call;
        EXPECT_FALSE(standin::RegistryKeyExists(kRecordKey)) << c.call;
    }
}

// With RollbackDisabled and StopOnError, a file whose write failed is given
// back at once: no rollback would, and a created file would stay with part
// of its text, an existing one half written.
TEST(WithoutRollback, AFileWhoseWriteFailedIsGivenBackOnTheSpot) {
    const std::wstring dir = NewTestDirectory();
    struct Case {
        const char* name;
        const wchar_t* file;
        RuleRow rule;
    } cases[] = {
        // The mark of the created file is written, then its text fails.
        {"created file", L"new.txt", {L"S", L"created", L"", RuleOption::CreateIfMissing, 1, 3}},
        // The backup's copy of a.txt, then the file's own write.
        {"existing file", L"a.txt", {L"S", L"alpha", L"omega", 0, 1, 0}},
    };
    for (const Case& c : cases) {
        WriteBytes(dir + L"a.txt", "alpha");
        const std::wstring data = ActionDataText({{L"S", c.file, L"", dir, SetOption::StopOnError}},
                                                 {c.rule}, kProduct, L"1");
        standin::FailCall("WriteFile", 2);
        const ActionRun update = Update(data);
        EXPECT_EQ(update.result, 1603u) << "case: " << c.name;
        EXPECT_EQ(update.Errors(), std::vector<std::wstring>{L"4116 " + dir + c.file})
            << "case: " << c.name << update.Shown();
        EXPECT_FALSE(FileExists(dir + L"new.txt")) << "case: " << c.name;
        EXPECT_EQ(ReadBytes(dir + L"a.txt"), "alpha") << "case: " << c.name;
        EXPECT_TRUE(BackupsIn(dir).empty()) << "case: " << c.name;
        EXPECT_FALSE(standin::RegistryKeyExists(kRecordKey)) << "case: " << c.name;
    }
}

// Without rollback, an update that fails is followed by neither a rollback
// nor a commit: what it recorded stays for the product's next pass or
// commit, and it names each entry it leaves so; the file it changed stays
// changed, the one it failed on as it was.
TEST(WithoutRollback, AFailedUpdateNamesWhatItLeavesForLater) {
    const std::wstring dir = NewTestDirectory();
    const std::string b = Narrow(dir) + "b.txt";
    struct Case {
        const char* name;
        std::function<void()> fault;
        std::vector<std::wstring> errors;  // numbers with their file
        const wchar_t* warning;            // the text of a warning, if any
    } cases[] = {
        {"a file of a StopOnError set cannot be read",
         // Each open that would read it: for writing, then for reading only
         // (with the right to set its attributes, then without).
         [&] { standin::FailCall("CreateFileW:" + b, 1, 3); },
         {L"4112 " + dir + L"b.txt", L"4131 " + dir + L"a.txt"},
         L""},
        {"a set's listing raises",
         [&] { standin::BeforeCall("FindFirstFileW:" + b, 1, [] { throw std::bad_alloc(); }); },
         {L"4131 " + dir + L"a.txt"},
         L"The update of file set B stopped"},
    };
    for (const Case& c : cases) {
        WriteBytes(dir + L"a.txt", "alpha");
        WriteBytes(dir + L"b.txt", "beta");
        const std::wstring data = ActionDataText(
            {{L"A", L"a.txt", L"", dir, 0}, {L"B", L"b.txt", L"", dir, SetOption::StopOnError}},
            {{L"A", L"alpha", L"omega", 0, 1, 0}, {L"B", L"beta", L"gamma", 0, 1, 0}}, kProduct,
            L"1");
        c.fault();
        const ActionRun update = Update(data);
        EXPECT_EQ(update.result, 1603u) << "case: " << c.name;
        EXPECT_EQ(update.Errors(), c.errors) << "case: " << c.name << update.Shown();
        EXPECT_TRUE(update.Names(c.warning)) << "case: " << c.name << update.Shown();
        EXPECT_EQ(ReadBytes(dir + L"a.txt"), "omega") << "case: " << c.name;
        EXPECT_EQ(ReadBytes(dir + L"b.txt"), "beta") << "case: " << c.name;
        EXPECT_EQ(BackupsIn(dir), std::vector<std::wstring>{L"a.txt.back"}) << "case: " << c.name;
        // The commit that finishes it has nothing to say.
        const ActionRun commit = Commit(data);
        EXPECT_TRUE(commit.Errors().empty()) << "case: " << c.name << commit.Shown();
        EXPECT_EQ(ReadBytes(dir + L"a.txt"), "omega") << "case: " << c.name;
        EXPECT_TRUE(BackupsIn(dir).empty()) << "case: " << c.name;
        EXPECT_FALSE(standin::RegistryKeyExists(kRecordKey)) << "case: " << c.name;
    }
}

// A read-only file that is given back in place keeps its attribute when the
// copy back raises: without rollback nothing would set it again.
TEST(RestoreInPlace, ARaiseInTheCopyBackLeavesTheFileReadOnly) {
    const std::wstring dir = NewTestDirectory();
    const std::wstring file = dir + L"a.txt";
    WriteBytes(file, "alpha");
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    const std::wstring data = ActionDataText({{L"S", L"a.txt", L"", dir, 0}},
                                             {{L"S", L"alpha", L"omega", 0, 1, 0}}, kProduct, L"1");
    // The file's write fails (the backup's copy writes first); the restore
    // lifts the attribute to copy the backup back, and its write raises.
    standin::FailCall("WriteFile", 2);
    standin::ThrowOnCall("WriteFile", 3);
    const ActionRun update = Update(data);
    EXPECT_EQ(update.result, 1603u);
    // Its entry stays, named, for the product's next commit.
    EXPECT_EQ(update.Errors(), (std::vector<std::wstring>{L"4116 " + file, L"4131 " + file}))
        << update.Shown();
    EXPECT_EQ(ReadBytes(file), "alpha");
    EXPECT_NE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    Commit(data);
    EXPECT_NE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_FALSE(standin::RegistryKeyExists(kRecordKey));
}

// What raises before the work begins (no memory for the first steps) is
// told with what it leaves: nothing is done, everything stays for later.
TEST_F(ThreeFiles, ARaiseBeforeTheWorkSaysNothingWasDone) {
    const std::wstring data = Data(0);
    struct Case {
        standin::ScriptActionKind kind;
        UINT result;
        const wchar_t* left;
    } cases[] = {{standin::ScriptActionKind::Deferred, 1603u, L"no file was changed."},
                 {standin::ScriptActionKind::Rollback, 0u, L"their record are kept."},
                 {standin::ScriptActionKind::Commit, 0u, L"their record are kept."}};
    for (const Case& c : cases) {
        if (c.kind != standin::ScriptActionKind::Deferred) {
            ASSERT_EQ(Update(data).result, 0u);
        }
        standin::ThrowOnCall("Wow64DisableWow64FsRedirection", 1);
        const ActionRun run = RunAs(c.kind, data);
        EXPECT_EQ(run.result, c.result);
        EXPECT_TRUE(run.Names(c.left)) << run.Shown();
        Rollback(data);
        ExpectAsBefore("raise before the work");
    }
}

// A backup keeps its read-only attribute until it is used: a restore in
// place whose backup then cannot be deleted leaves it read-only and
// recorded, so that the rollback that finishes the work gives the file back
// read-only.
TEST(RestoreInPlace, ABackupThatStaysKeepsItsReadOnlyAttribute) {
    const std::wstring dir = NewTestDirectory();
    WriteBytes(dir + L"a.txt", "alpha");
    ASSERT_TRUE(SetFileAttributesW((dir + L"a.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    const std::wstring data = ActionDataText({{L"S", L"a.txt", L"", dir, 0}},
                                             {{L"S", L"alpha", L"omega", 0, 1, 0}}, kProduct);
    // The file's write fails (the backup's copy writes first); the backup is
    // copied back, then its deletion fails.
    standin::FailCall("WriteFile", 2);
    standin::FailCall("SetFileInformationByHandle:4", 1);
    const ActionRun update = Update(data);
    EXPECT_EQ(update.result, 0u);
    EXPECT_EQ(update.Errors(), std::vector<std::wstring>{L"4116 " + dir + L"a.txt"})
        << update.Shown();
    // Recorded again, for the rollback or commit that ends the installation.
    ASSERT_TRUE(FileExists(dir + L"a.txt.back"));
    EXPECT_TRUE(standin::RegistryKeyExists(kRecordKey));
    EXPECT_NE(GetFileAttributesW((dir + L"a.txt.back").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);

    const ActionRun rollback = Rollback(data);
    EXPECT_TRUE(rollback.SaysNothingWrong()) << rollback.Shown();
    EXPECT_EQ(ReadBytes(dir + L"a.txt"), "alpha");
    EXPECT_NE(GetFileAttributesW((dir + L"a.txt").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_FALSE(FileExists(dir + L"a.txt.back"));
    EXPECT_FALSE(standin::RegistryKeyExists(kRecordKey));
}

// A rollback or commit that meets a fault goes on with the next entry and
// names, at its end, every entry it left; a second one finishes the work
// and has nothing to say.
TEST_F(ThreeFiles, AFaultInRollbackOrCommitLeavesOnlyNamedEntries) {
    struct Case {
        const char* name;
        bool rollback;
        const char* call;
        int nth;
        bool raise;
        const wchar_t* left;  // below dir: the entry the first run leaves
        // Fails at its first call too: a commit forgets its entries by
        // removing the record whole, and one by one only when that fails.
        const char* alsoFailing = nullptr;
    } cases[] = {
        {"raise in a.ini's copy back", true, "ReadFile", 1, true, L"a.ini"},
        {"raise in b.ini's copy back", true, "ReadFile", 3, true, L"sub\\b.ini"},
        {"raise reading the entries", true, "RegEnumValueW", 2, true, L"sub\\b.ini"},
        {"raise in a.ini's backup deletion", false, "SetFileInformationByHandle", 1, true,
         L"a.ini"},
        {"raise reading a.ini's entry", false, "RegEnumValueW", 1, true, L"a.ini"},
        {"entry of a.ini not removed", false, "RegDeleteValueW", 1, false, L"a.ini",
         "RegDeleteKeyW"},
    };
    for (const Case& c : cases) {
        SetUp();
        const std::wstring data = Data(0);
        ASSERT_EQ(Update(data).result, 0u) << "case: " << c.name;
        if (c.raise)
            standin::ThrowOnCall(c.call, c.nth);
        else
            standin::FailCall(c.call, c.nth);
        if (c.alsoFailing != nullptr) standin::FailCall(c.alsoFailing, 1);
        const ActionRun first = c.rollback ? Rollback(data) : Commit(data);
        EXPECT_EQ(first.result, 0u) << "case: " << c.name;
        EXPECT_TRUE(first.Names(dir + c.left)) << "case: " << c.name << first.Shown();
        EXPECT_TRUE(standin::RegistryKeyExists(kRecordKey)) << "case: " << c.name;
        const ActionRun second = c.rollback ? Rollback(data) : Commit(data);
        EXPECT_TRUE(second.SaysNothingWrong()) << "case: " << c.name << second.Shown();
        EXPECT_FALSE(standin::RegistryKeyExists(kRecordKey)) << "case: " << c.name;
        if (c.rollback) {
            ExpectAsBefore(c.name);
        } else {
            EXPECT_EQ(ReadBytes(dir + L"a.ini"), "new a") << "case: " << c.name;
            EXPECT_TRUE(BackupsIn(dir).empty()) << "case: " << c.name;
        }
    }
}

// A rollback that gave a file back but could not forget its entry leaves
// nothing for the next rollback to report: the file is already back.
TEST_F(ThreeFiles, AnEntryLeftAfterItsFileWasGivenBackIsNoFailureLater) {
    const std::wstring data = Data(0);
    ASSERT_EQ(Update(data).result, 0u);
    standin::FailCall("RegDeleteValueW", 1);
    const ActionRun first = Rollback(data);
    EXPECT_TRUE(first.Names(dir + L"a.ini")) << first.Shown();
    EXPECT_EQ(ReadBytes(dir + L"a.ini"), "old a");
    const ActionRun second = Rollback(data);
    EXPECT_TRUE(second.SaysNothingWrong()) << second.Shown();
    ExpectAsBefore("entry left");
}

}  // namespace
