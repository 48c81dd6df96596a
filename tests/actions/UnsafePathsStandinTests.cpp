// The update action over paths it must not follow: folders that depend on the
// current directory, and links. Each runs the deferred export in a stand-in
// script session, as the installer runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ActionDataText.h"
#include "backup/Backups.h"
#include "actions/DeferredActions.h"
#include "standin/DriveMap.h"
#include "standin/Files.h"
#include "standin/Faults.h"
#include "standin/FilesControl.h"
#include "standin/MsiControl.h"
#include "standin/RegistryControl.h"
#include "standin/SecurityControl.h"
#include "support/TestLinks.h"
#include "support/TestFiles.h"
#include "support/TestReporter.h"

using namespace morvane::test;

namespace {

const std::wstring kProduct = L"{22222222-3333-4444-5555-666666666666}";
const std::wstring kRecordKey = L"Software\\Velmora\\Ostrakit\\Morvane Config\\" + kProduct;

constexpr int kOnInstall = 1;
constexpr int kStopOnError = 0x10;
constexpr int kRecursive = 0x04;
constexpr int kCreateIfMissing = 0x20;
constexpr int kAppendText = 0x40;

UINT Config(const std::vector<SetRow>& sets, const std::vector<RuleRow>& rules,
            MSIHANDLE& session) {
    session = standin::CreateSession();
    standin::RunAsScriptAction(session, ActionDataText(sets, rules, kProduct),
                               standin::ScriptActionKind::Deferred);
    return OnMorvaneConfig(session);
}

// Each error message a session received, as its fields after the template
// joined by "|": "4120|Key|folder", "4119|file|Key".
std::vector<std::wstring> ErrorsOf(MSIHANDLE session) {
    std::vector<std::wstring> errors;
    for (const auto& m : standin::MessagesOf(session)) {
        if ((m.type & 0xFF000000) != INSTALLMESSAGE_ERROR) continue;
        std::wstring joined;
        for (std::size_t i = 1; i < m.fields.size(); ++i) {
            if (i > 1) joined += L"|";
            joined += m.fields[i];
        }
        errors.push_back(joined);
    }
    return errors;
}

// The 4120 report of a set; an empty folder ends the arguments early, as an
// empty text ends every argument list.
std::wstring FolderReport(const std::wstring& key, const std::wstring& directory) {
    return L"4120|" + key + (directory.empty() ? L"" : L"|" + directory);
}

std::string Show(const std::vector<std::wstring>& texts) {
    std::string out;
    for (const std::wstring& t : texts) out += Narrow(t) + "; ";
    return out;
}

// --- Folders that depend on the current directory ---------------------------

// An unset directory property gives a set an empty or relative folder. Under
// the installer the current directory is often a system folder, so every
// form that depends on it must leave the files there alone: here it holds
// files each set would otherwise change or create.
TEST(UnsafeFolders, ASetWhoseFolderIsNotFullyQualifiedChangesNothing) {
    const std::wstring current = NewTestDirectory();
    const std::wstring currentNoSlash = current.substr(0, current.size() - 1);
    standin::SetCurrentDirectory(currentNoSlash);
    WriteBytes(current + L"app.txt", "key");
    WriteBytes(current + L"sub\\app.txt", "key");
    const struct {
        const char* name;
        std::wstring directory;
    } cases[] = {
        {"empty", L""},
        {"relative", L"sub\\"},
        {"dot", L".\\"},
        {"rooted on the current drive", current.substr(2)},
        {"relative to the drive's current folder", L"C:" + current.substr(3)},
    };
    for (const auto& c : cases) {
        for (const int stop : {0, kStopOnError}) {
            standin::ClearCallLog();
            MSIHANDLE session = 0;
            const UINT result =
                Config({{L"Create", L"new.txt", L"", c.directory, kOnInstall | stop},
                        {L"Change", L"*.txt", L"", c.directory, kOnInstall | stop}},
                       {{L"Create", L"created", L"", kCreateIfMissing, 1, 0},
                        {L"Change", L"key", L"KEY", 0, 1, 0}},
                       session);
            const std::string name = std::string(c.name) + (stop ? ", StopOnError" : "");
            const std::vector<std::wstring> errors = ErrorsOf(session);
            if (stop) {
                // The first set processed fails the action; the other is never reached.
                EXPECT_EQ(result, 1603u) << "case: " << name;
                ASSERT_EQ(errors.size(), 1u) << "case: " << name << " " << Show(errors);
                EXPECT_TRUE(errors[0] == FolderReport(L"Create", c.directory) ||
                            errors[0] == FolderReport(L"Change", c.directory))
                    << "case: " << name << " " << Show(errors);
            } else {
                EXPECT_EQ(result, 0u) << "case: " << name;
                std::vector<std::wstring> sorted = errors;
                std::sort(sorted.begin(), sorted.end());
                EXPECT_EQ(sorted, (std::vector<std::wstring>{FolderReport(L"Change", c.directory),
                                                             FolderReport(L"Create", c.directory)}))
                    << "case: " << name << " " << Show(errors);
            }
            EXPECT_EQ(ReadBytes(current + L"app.txt"), "key") << "case: " << name;
            EXPECT_EQ(ReadBytes(current + L"sub\\app.txt"), "key") << "case: " << name;
            EXPECT_FALSE(FileExists(current + L"new.txt")) << "case: " << name;
            EXPECT_FALSE(FileExists(current + L"sub\\new.txt")) << "case: " << name;
            // Not even looked up.
            EXPECT_TRUE(standin::CallsOf("FindFirstFileW").empty()) << "case: " << name;
            EXPECT_TRUE(standin::CallsOf("CreateFileW").empty()) << "case: " << name;
            EXPECT_FALSE(standin::RegistryKeyExists(kRecordKey)) << "case: " << name;
        }
    }
}

TEST(UnsafeFolders, OtherSetsStillRun) {
    const std::wstring dir = NewTestDirectory();
    WriteBytes(dir + L"app.txt", "key");
    MSIHANDLE session = 0;
    EXPECT_EQ(Config({{L"Unset", L"new.txt", L"", L"", kOnInstall},
                      {L"Good", L"app.txt", L"", dir, kOnInstall}},
                     {{L"Unset", L"created", L"", kCreateIfMissing, 1, 0},
                      {L"Good", L"key", L"KEY", 0, 1, 0}},
                     session),
              0u);
    EXPECT_EQ(ErrorsOf(session), (std::vector<std::wstring>{FolderReport(L"Unset", L"")}));
    EXPECT_EQ(ReadBytes(dir + L"app.txt"), "KEY");
}

// --- Links -----------------------------------------------------------------

// A recursive set over a tree that holds two loops back to its top and a link
// out of it; among its files a link to a file outside.
class LinkedTree : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::wstring base = NewTestDirectory();
        outside = base + L"outside\\";
        tree = base + L"tree\\";
        WriteBytes(outside + L"secret.txt", "secret");
        WriteBytes(tree + L"a.txt", "a");
        WriteBytes(tree + L"sub\\b.txt", "b");
        WriteBytes(tree + L"sub\\deep\\c.txt", "c");
        MakeRelativeLink(tree + L"sub\\loop", "..");
        MakeRelativeLink(tree + L"sub\\deep\\loop", "../..");
        MakeLink(tree + L"out", base + L"outside");
        MakeLink(tree + L"link.txt", outside + L"secret.txt");
    }

    std::wstring outside;
    std::wstring tree;
};

TEST_F(LinkedTree, EveryFileIsChangedOnceAndNothingThroughALink) {
    MSIHANDLE session = 0;
    EXPECT_EQ(Config({{L"All", L"*.txt", L"", tree, kOnInstall | kRecursive}},
                     {{L"All", L"+", L"", kAppendText, 1, 0}}, session),
              0u);
    EXPECT_EQ(ReadBytes(tree + L"a.txt"), "a+");
    EXPECT_EQ(ReadBytes(tree + L"sub\\b.txt"), "b+");
    EXPECT_EQ(ReadBytes(tree + L"sub\\deep\\c.txt"), "c+");
    EXPECT_EQ(ReadBytes(outside + L"secret.txt"), "secret");
    EXPECT_EQ(EntriesOf(outside), (std::vector<std::wstring>{L"secret.txt"}));
    EXPECT_EQ(ErrorsOf(session), (std::vector<std::wstring>{L"4119|" + tree + L"link.txt|All"}));
    EXPECT_EQ(standin::RegistryValueNames(kRecordKey).size(), 3u);
}

TEST_F(LinkedTree, AFolderThatIsALinkIsLeftAlone) {
    // The set's own folder is a link; a created file's folder lies behind one.
    const struct {
        const char* name;
        std::wstring directory;
        std::wstring fileName;
        RuleRow rule;
    } cases[] = {
        {"changing", tree + L"out\\", L"secret.txt", {L"S", L"secret", L"changed", 0, 1, 0}},
        {"creating", tree + L"out", L"new.txt", {L"S", L"created", L"", kCreateIfMissing, 1, 0}},
    };
    for (const auto& c : cases) {
        MSIHANDLE session = 0;
        EXPECT_EQ(Config({{L"S", c.fileName, L"", c.directory, kOnInstall}}, {c.rule}, session), 0u)
            << "case: " << c.name;
        EXPECT_EQ(ErrorsOf(session),
                  (std::vector<std::wstring>{L"4119|" + tree + L"out\\" + c.fileName + L"|S"}))
            << "case: " << c.name;
        EXPECT_EQ(EntriesOf(outside), (std::vector<std::wstring>{L"secret.txt"}))
            << "case: " << c.name;
        EXPECT_EQ(ReadBytes(outside + L"secret.txt"), "secret") << "case: " << c.name;
        EXPECT_FALSE(standin::RegistryKeyExists(kRecordKey)) << "case: " << c.name;
    }
}

// A link above the set's folder is followed only when the system, the
// administrators or the account the update runs as made it. One that
// another user made (a junction in a shared data folder that any user could
// make first), or whose owner cannot be read, fails every file of the set:
// the link is named once (4119), then each file, and nothing changes. Wine
// does not tell who made a link (a handle on a host link tells the owner of
// what it leads to), so this is shown on the stand-in only.
TEST_F(LinkedTree, LinksAboveTheSetsFolderAreFollowedOnlyWhenATrustedAccountMadeThem) {
    // ...\via leads to the tree.
    const std::wstring via = tree.substr(0, tree.size() - 5) + L"via";
    MakeLink(via, tree.substr(0, tree.size() - 1));
    const struct {
        const char* name;
        standin::Owner owner;
        const wchar_t* folder;  // the set's, below the link
        const wchar_t* file;
        bool ownerUnread;  // the owner's query fails
        bool followed;
    } cases[] = {
        {"the update's own account", standin::Owner::TheProcess, L"\\sub\\", L"b.txt", false, true},
        {"the system", standin::Owner::System, L"\\sub\\", L"b.txt", false, true},
        {"the administrators", standin::Owner::Administrators, L"\\sub\\", L"b.txt", false, true},
        {"another user", standin::Owner::AnotherUser, L"\\sub\\", L"b.txt", false, false},
        {"another user, two folders up", standin::Owner::AnotherUser, L"\\sub\\deep\\", L"c.txt",
         false, false},
        {"an owner that cannot be read", standin::Owner::System, L"\\sub\\", L"b.txt", true, false},
    };
    for (const auto& c : cases) {
        standin::ResetAll();
        const std::wstring real = tree + std::wstring(c.folder).substr(1);
        const std::wstring first(c.file, c.file + 1);
        // Two files of the set: its links above are looked at once.
        const std::wstring names[] = {first + L".txt", first + L"2.txt"};
        for (const std::wstring& name : names) {
            WriteBytes(real + name, Narrow(first));
            DeleteFileW((real + name + L".back").c_str());
        }
        ASSERT_TRUE(standin::SetOwner(via, c.owner)) << c.name;
        if (c.ownerUnread) standin::FailCall("GetSecurityInfo", 1, 1, ERROR_ACCESS_DENIED);
        const std::wstring dir = via + c.folder;
        standin::ClearCallLog();
        MSIHANDLE session = 0;
        EXPECT_EQ(Config({{L"S", first + L"*.txt", L"", dir, kOnInstall}},
                         {{L"S", L"b", L"B", 0, 1, 0}, {L"S", L"c", L"C", 0, 2, 0}}, session),
                  0u)
            << c.name;
        standin::ClearFaults();
        EXPECT_EQ(standin::CallsOf("GetSecurityInfo").size(), 1u) << c.name;
        std::vector<std::wstring> expected;
        if (!c.followed) expected = {L"4119|" + via + L"|S"};
        for (const std::wstring& name : names) {
            EXPECT_EQ(ReadBytes(real + name),
                      c.followed ? first == L"b" ? "B" : "C" : Narrow(first))
                << c.name;
            if (c.followed) continue;
            expected.push_back(L"4119|" + dir + name + L"|S");
            EXPECT_FALSE(FileExists(real + name + L".back")) << c.name;
        }
        EXPECT_EQ(ErrorsOf(session), expected) << c.name << ": " << Show(ErrorsOf(session));
        if (!c.followed) {
            EXPECT_FALSE(standin::RegistryKeyExists(kRecordKey)) << c.name;
        }
    }
}

// A link that leads nowhere looks like no file at all, until a file is made
// through it: the file to create is made only where nothing has its name,
// and what has it is neither written nor deleted, here or at rollback.
TEST_F(LinkedTree, AFileToCreateIsNotMadeThroughALinkThatLeadsNowhere) {
    MakeLink(tree + L"new.txt", outside + L"planted.txt");
    for (const int options : {kOnInstall, kOnInstall | kStopOnError}) {
        MSIHANDLE session = 0;
        const UINT result = Config({{L"S", L"new.txt", L"", tree, options}},
                                   {{L"S", L"created", L"", kCreateIfMissing, 1, 0}}, session);
        EXPECT_EQ(result, (options & kStopOnError) != 0 ? 1603u : 0u) << "options " << options;
        EXPECT_EQ(ErrorsOf(session), (std::vector<std::wstring>{L"4116|" + tree + L"new.txt|S"}))
            << "options " << options;
        EXPECT_EQ(EntriesOf(outside), (std::vector<std::wstring>{L"secret.txt"}))
            << "options " << options;
        EXPECT_FALSE(standin::RegistryKeyExists(kRecordKey)) << "options " << options;
        EXPECT_TRUE(std::filesystem::is_symlink(standin::HostPathOf(tree + L"new.txt")))
            << "options " << options;
    }
}

// An existing file is opened once, from its read to its write. Swapped for a
// link after its check by name, right before that open, it is neither read
// nor written, and what the link leads to is not copied into a backup.
TEST_F(LinkedTree, AFileSwappedForALinkJustBeforeItsOneOpenIsLeftAlone) {
    const auto update = [](const std::wstring& dir, MSIHANDLE& session) {
        return Config({{L"S", L"swap.txt", L"", dir, kOnInstall}},
                      {{L"S", L"before", L"after", 0, 1, 0}}, session);
    };
    // The same update elsewhere first: the file has one open, its read's
    // (the held folder tells where it must lead; nothing looks it up first).
    const std::wstring trial = tree + L"trial\\";
    WriteBytes(trial + L"swap.txt", "before");
    standin::ClearCallLog();
    MSIHANDLE session = 0;
    ASSERT_EQ(update(trial, session), 0u);
    ASSERT_EQ(ReadBytes(trial + L"swap.txt"), "after");
    const std::vector<std::string> opens =
        standin::CallsOf("CreateFileW " + Narrow(trial + L"swap.txt"));
    ASSERT_EQ(std::count(opens.begin(), opens.end(), "CreateFileW " + Narrow(trial + L"swap.txt")),
              1);

    const std::wstring dir = tree + L"real\\";
    WriteBytes(dir + L"swap.txt", "before");
    standin::BeforeCall("CreateFileW:" + Narrow(dir + L"swap.txt"), 1, [&] {
        MovePath(dir + L"swap.txt", dir + L"moved.txt");
        MakeLink(dir + L"swap.txt", outside + L"secret.txt");
    });
    EXPECT_EQ(update(dir, session), 0u);
    EXPECT_EQ(ReadBytes(outside + L"secret.txt"), "secret");
    EXPECT_EQ(ReadBytes(dir + L"moved.txt"), "before");
    EXPECT_FALSE(FileExists(dir + L"swap.txt.back"));
    EXPECT_EQ(ErrorsOf(session), (std::vector<std::wstring>{L"4119|" + dir + L"swap.txt|S"}));
}

// A set's folder swapped for a link to an outside folder right before the
// update creates a file in it (a file the set creates, or a backup): the file
// lands outside, is found there through its own handle and deleted through
// it, and the file fails as one behind a link (4119). Nothing outside is
// left changed, and the record keeps no entry that would lead there.
TEST_F(LinkedTree, AFolderSwappedForALinkBeforeACreateLeavesNothingOutside) {
    const struct {
        const char* name;
        const wchar_t* file;     // the set's file
        const wchar_t* created;  // the name created in the folder
        int nth;                 // which open of that name is the create
        int options;
        std::vector<RuleRow> rules;
    } cases[] = {
        // The created file's name is opened first to read it (missing).
        {"created file",
         L"new.txt",
         L"new.txt",
         2,
         kOnInstall,
         {{L"S", L"made", L"", kCreateIfMissing, 1, 0}}},
        {"backup", L"old.txt", L"old.txt.back", 1, kOnInstall, {{L"S", L"old", L"new", 0, 1, 0}}},
    };
    for (const auto& c : cases) {
        standin::ResetAll();
        const std::wstring base = tree + L"swap-" + std::wstring(c.file, c.file + 3);
        const std::wstring dir = base + L"\\";
        const std::wstring away = tree + L"away-" + std::wstring(c.file, c.file + 3);
        if (std::wstring(c.file) == L"old.txt") WriteBytes(dir + L"old.txt", "old");
        MakeDirectories(dir);
        standin::BeforeCall("CreateFileW:" + Narrow(dir + c.created), c.nth, [&] {
            MovePath(base, away);
            MakeLink(base, outside.substr(0, outside.size() - 1));
        });
        MSIHANDLE session = 0;
        std::vector<SetRow> sets{{L"S", c.file, L"", dir, c.options}};
        EXPECT_EQ(Config(sets, c.rules, session), 0u) << c.name;
        EXPECT_EQ(EntriesOf(outside), (std::vector<std::wstring>{L"secret.txt"})) << c.name;
        EXPECT_EQ(ReadBytes(outside + L"secret.txt"), "secret") << c.name;
        // Every case runs, whichever fails.
        const std::vector<std::wstring> errors = ErrorsOf(session);
        EXPECT_FALSE(errors.empty()) << c.name;
        if (!errors.empty()) {
            EXPECT_EQ(errors.front(), L"4119|" + dir + c.file + L"|S")
                << c.name << ": " << Show(errors);
        }
        EXPECT_FALSE(standin::RegistryKeyExists(kRecordKey)) << c.name;
        if (std::wstring(c.file) == L"old.txt") {
            EXPECT_EQ(ReadBytes(away + L"\\old.txt"), "old") << c.name;
        }
    }
}

// A set's folder that is away at the moment its hold is taken (renamed for
// an instant, which no hold one level up can stop) gives its file nothing
// to be held to: a file that the set creates fails (4140) before anything is
// opened, however the folder comes back before the create: as a link to an
// outside folder, or as itself. A set that creates nothing finds its file
// missing and opens nothing for writing.
TEST_F(LinkedTree, AFolderAwayAtItsHoldFailsTheFileItCreates) {
    const struct {
        const char* name;
        bool asALink;  // what comes back at the folder's name
        int options;
        RuleRow rule;
        std::vector<std::wstring> errors;  // the files' reports, given the set's file
    } cases[] = {
        {"back as a link",
         true,
         kOnInstall,
         {L"S", L"made", L"", kCreateIfMissing, 1, 0},
         {L"4140"}},
        {"back as itself",
         false,
         kOnInstall,
         {L"S", L"made", L"", kCreateIfMissing, 1, 0},
         {L"4140"}},
        {"back as a link, nothing created", true, kOnInstall, {L"S", L"x", L"y", 0, 1, 0}, {}},
    };
    int round = 0;
    for (const auto& c : cases) {
        standin::ResetAll();
        const std::wstring base = tree + L"away" + std::to_wstring(++round);
        const std::wstring dir = base + L"\\";
        const std::wstring moved = base + L"-moved";
        MakeDirectories(dir);
        // The hold opens the folder first; the file's own opens come after.
        standin::BeforeCall("CreateFileW:" + Narrow(base), 1, [&] { MovePath(base, moved); });
        standin::BeforeCall("CreateFileW:" + Narrow(dir + L"new.txt"), 1, [&] {
            if (c.asALink) {
                MakeLink(base, outside.substr(0, outside.size() - 1));
            } else {
                MovePath(moved, base);
            }
        });
        standin::ClearCallLog();
        MSIHANDLE session = 0;
        EXPECT_EQ(Config({{L"S", L"new.txt", L"", dir, c.options}}, {c.rule}, session), 0u)
            << c.name;
        standin::ClearFaults();
        // The hold decides: nothing below the folders above the set's is
        // looked up by name after it, and the file is not opened.
        EXPECT_TRUE(standin::CallsOf("GetFileAttributesW " + Narrow(base)).empty()) << c.name;
        EXPECT_TRUE(standin::CallsOf("CreateFileW " + Narrow(dir + L"new.txt")).empty()) << c.name;
        EXPECT_EQ(EntriesOf(outside), (std::vector<std::wstring>{L"secret.txt"})) << c.name;
        EXPECT_FALSE(FileExists(moved + L"\\new.txt")) << c.name;
        EXPECT_FALSE(FileExists(base + L"\\new.txt")) << c.name;
        std::vector<std::wstring> expected;
        for (const std::wstring& number : c.errors) {
            expected.push_back(number + L"|" + dir + L"new.txt|S");
        }
        EXPECT_EQ(ErrorsOf(session), expected) << c.name << ": " << Show(ErrorsOf(session));
        EXPECT_FALSE(standin::RegistryKeyExists(kRecordKey)) << c.name;
        RemoveLinksMade();
    }
}

// Where the held folder cannot tell where its files lead (a folder whose
// final path the system does not give for its length), the walk by name
// does. The set's folder away at that walk leaves no place for the file to
// be made: it fails (4140), however the folder comes back before the create.
TEST_F(LinkedTree, AFolderAwayAtTheWalkFailsTheFileItCreates) {
    std::wstring base = tree + L"walk";
    while (base.size() < 270) base += L"\\long-directory-name";
    const std::wstring dir = base + L"\\";
    MakeDirectories(dir);
    // The hold looks at the folder's name first; the walk's look comes next.
    standin::BeforeCall("GetFileAttributesW:" + Narrow(L"\\\\?\\" + base), 2,
                        [&] { MovePath(base, base + L"-moved"); });
    standin::BeforeCall("CreateFileW:" + Narrow(dir + L"new.txt"), 1,
                        [&] { MakeLink(base, outside.substr(0, outside.size() - 1)); });
    MSIHANDLE session = 0;
    EXPECT_EQ(Config({{L"S", L"new.txt", L"", dir, kOnInstall}},
                     {{L"S", L"made", L"", kCreateIfMissing, 1, 0}}, session),
              0u);
    standin::ClearFaults();
    EXPECT_EQ(EntriesOf(outside), (std::vector<std::wstring>{L"secret.txt"}));
    EXPECT_EQ(ErrorsOf(session), (std::vector<std::wstring>{L"4140|" + dir + L"new.txt|S"}))
        << Show(ErrorsOf(session));
    EXPECT_FALSE(standin::RegistryKeyExists(kRecordKey));
}

// A folder of the set that cannot be held open (here the system refuses the
// open) leaves nothing to keep it from being swapped for a link while its
// file is worked on: the file fails (4137) and nothing of it changes, while
// the set's files elsewhere are updated.
TEST_F(LinkedTree, AFolderThatCannotBeHeldFailsItsFile) {
    const struct {
        const char* name;
        std::wstring folder;  // the folder whose hold fails
        std::wstring file;    // its file, left alone
    } cases[] = {
        {"the set's folder", tree.substr(0, tree.size() - 1), tree + L"a.txt"},
        {"a folder below it", tree + L"sub", tree + L"sub\\b.txt"},
    };
    for (const auto& c : cases) {
        standin::ResetAll();
        for (const wchar_t* name : {L"a.txt", L"sub\\b.txt"}) {
            WriteBytes(tree + name, name[0] == L'a' ? "a" : "b");
            DeleteFileW((tree + name + L".back").c_str());
        }
        standin::FailCall("CreateFileW:" + Narrow(c.folder), 1, 1, ERROR_ACCESS_DENIED);
        MSIHANDLE session = 0;
        EXPECT_EQ(Config({{L"S", L"*.txt", L"", tree, kOnInstall | kRecursive}},
                         {{L"S", L"+", L"", kAppendText, 1, 0}}, session),
                  0u)
            << c.name;
        standin::ClearFaults();
        const std::vector<std::wstring> errors = ErrorsOf(session);
        EXPECT_NE(std::find(errors.begin(), errors.end(), L"4137|" + c.file + L"|S"), errors.end())
            << c.name << ": " << Show(errors);
        EXPECT_EQ(ReadBytes(c.file), c.file == tree + L"a.txt" ? "a" : "b") << c.name;
        const std::wstring other =
            c.file == tree + L"a.txt" ? tree + L"sub\\b.txt" : tree + L"a.txt";
        EXPECT_EQ(ReadBytes(other), c.file == tree + L"a.txt" ? "b+" : "a+") << c.name;
        EXPECT_FALSE(FileExists(c.file + L".back")) << c.name;
    }
}

// The folder a file lies in, swapped for a link to an outside folder right
// before the update creates a file there, backs the file up, or clears its
// read-only attribute. A process that goes through the system's sharing
// rules cannot rename the folder while the update holds it: the swap is
// refused and the file is updated where it is. A host process under Wine,
// which no hold stops, gets the swap done: the handle's own check finds the
// file led elsewhere and the file fails (4119); the test above has that
// for the set's own folder before a create and a backup. Either way nothing
// outside is written, created, deleted or has its attribute changed.
TEST_F(LinkedTree, AFolderSwapDuringTheUpdateIsRefusedOrCaught) {
    const struct {
        const char* name;
        const wchar_t* sub;   // the file's folder below the set's, or empty
        const wchar_t* file;  // the set's file
        bool readOnly;        // the file, and the outside one of its name
        std::string before;   // the call the swap comes right before
        int nth;
        int options;
        std::vector<RuleRow> rules;
        const char* expected;  // the file's bytes after an update
        bool byTheHost;        // also swapped by a host process
    } points[] = {
        // The created file's name is opened first to read it (missing).
        {"a create",
         L"",
         L"new.txt",
         false,
         "CreateFileW:new.txt",
         2,
         kOnInstall,
         {{L"S", L"made", L"", kCreateIfMissing, 1, 0}},
         "made",
         false},
        {"a backup",
         L"",
         L"old.txt",
         false,
         "CreateFileW:old.txt.back",
         1,
         kOnInstall,
         {{L"S", L"old", L"new", 0, 1, 0}},
         "new",
         false},
        {"a backup, in a folder below the set's",
         L"sub",
         L"old.txt",
         false,
         "CreateFileW:old.txt.back",
         1,
         kOnInstall | kRecursive,
         {{L"S", L"old", L"new", 0, 1, 0}},
         "new",
         true},
        {"the read-only attribute cleared",
         L"",
         L"old.txt",
         true,
         "SetFileInformationByHandle:0",
         1,
         kOnInstall,
         {{L"S", L"old", L"new", 0, 1, 0}},
         "new",
         true},
    };
    int round = 0;
    for (const auto& c : points) {
        for (const bool throughTheSystem : {true, false}) {
            if (!throughTheSystem && !c.byTheHost) continue;
            standin::ResetAll();
            const std::string name =
                std::string(c.name) + (throughTheSystem ? ", by the system" : ", by the host");
            const std::wstring base = tree + L"swap" + std::to_wstring(++round);
            const std::wstring dir = base + L"\\";
            const std::wstring folder = *c.sub == 0 ? base : dir + c.sub;
            const std::wstring file = folder + L"\\" + c.file;
            const std::wstring away = tree + L"away" + std::to_wstring(round);
            const std::wstring there = base + L"-outside";
            MakeDirectories(folder + L"\\");
            WriteBytes(there + L"\\keep.txt", "outside");
            const bool existing = std::wstring(c.file) == L"old.txt";
            if (existing) {
                WriteBytes(file, "old");
                WriteBytes(there + L"\\old.txt", "outside old");
            }
            if (c.readOnly) {
                ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
                ASSERT_TRUE(
                    SetFileAttributesW((there + L"\\old.txt").c_str(), FILE_ATTRIBUTE_READONLY));
            }
            const std::vector<std::wstring> outsideBefore = EntriesOf(there);
            // The word of a CreateFileW is the whole path.
            const std::string prefix = "CreateFileW:";
            const std::string before =
                c.before.rfind(prefix, 0) == 0
                    ? prefix + Narrow(folder + L"\\") + c.before.substr(prefix.size())
                    : c.before;
            DWORD refused = 0;
            standin::BeforeCall(before, c.nth, [&] {
                if (throughTheSystem) {
                    refused = SwapFolderThroughTheSystem(folder, away, there);
                } else {
                    MovePath(folder, away);
                    MakeLink(folder, there);
                }
            });
            MSIHANDLE session = 0;
            EXPECT_EQ(Config({{L"S", c.file, L"", dir, c.options}}, c.rules, session), 0u) << name;
            standin::ClearFaults();

            EXPECT_EQ(EntriesOf(there), outsideBefore) << name;
            EXPECT_EQ(ReadBytes(there + L"\\keep.txt"), "outside") << name;
            if (existing) {
                EXPECT_EQ(ReadBytes(there + L"\\old.txt"), "outside old") << name;
                EXPECT_EQ(
                    GetFileAttributesW((there + L"\\old.txt").c_str()) & FILE_ATTRIBUTE_READONLY,
                    c.readOnly ? static_cast<DWORD>(FILE_ATTRIBUTE_READONLY) : 0u)
                    << name;
            }
            const std::vector<std::wstring> errors = ErrorsOf(session);
            if (throughTheSystem) {
                EXPECT_EQ(refused, static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << name;
                EXPECT_TRUE(errors.empty()) << name << ": " << Show(errors);
                EXPECT_EQ(ReadBytes(file), c.expected) << name;
            } else {
                ASSERT_FALSE(errors.empty()) << name;
                EXPECT_EQ(errors.front(), L"4119|" + file + L"|S") << name << ": " << Show(errors);
            }
            RemoveLinksMade();
        }
    }
}

// A folder of the set that another process has open for renaming or
// deleting it (here without sharing anything) could be swapped for a link at
// any moment: the files in it are left alone (4134), the set's other files
// are updated.
TEST_F(LinkedTree, AFolderInUseForDeletingLeavesItsFilesAlone) {
    ASSERT_TRUE(standin::HoldFileOpen(tree + L"sub\\deep"));
    MSIHANDLE session = 0;
    EXPECT_EQ(Config({{L"All", L"*.txt", L"", tree, kOnInstall | kRecursive}},
                     {{L"All", L"+", L"", kAppendText, 1, 0}}, session),
              0u);
    standin::ReleaseFile(tree + L"sub\\deep");
    EXPECT_EQ(ReadBytes(tree + L"a.txt"), "a+");
    EXPECT_EQ(ReadBytes(tree + L"sub\\b.txt"), "b+");
    EXPECT_EQ(ReadBytes(tree + L"sub\\deep\\c.txt"), "c");
    EXPECT_EQ(ErrorsOf(session),
              (std::vector<std::wstring>{L"4119|" + tree + L"link.txt|All",
                                         L"4134|" + tree + L"sub\\deep\\c.txt|All"}))
        << Show(ErrorsOf(session));
}

// A file that has a second name elsewhere (a hard link its user made beside
// the product's files, to a file outside) is not updated: writing it would
// change the outside file too.
TEST_F(LinkedTree, AHardLinkIsNotUpdated) {
    const std::wstring dir = tree + L"hard\\";
    MakeDirectories(dir);
    MakeHardLink(dir + L"a.txt", outside + L"secret.txt");
    MSIHANDLE session = 0;
    EXPECT_EQ(Config({{L"S", L"a.txt", L"", dir, kOnInstall}},
                     {{L"S", L"secret", L"changed", 0, 1, 0}}, session),
              0u);
    EXPECT_EQ(ReadBytes(outside + L"secret.txt"), "secret");
    EXPECT_EQ(EntriesOf(dir), (std::vector<std::wstring>{L"a.txt"}));
    EXPECT_EQ(ErrorsOf(session), (std::vector<std::wstring>{L"4119|" + dir + L"a.txt|S"}));
    EXPECT_FALSE(standin::RegistryKeyExists(kRecordKey));
}

// The file is held from its read to its write, sharing only reads: another
// process that tries to append to it meanwhile, with the right to append or
// to write, is refused, so nothing it would have written is lost when the
// new text is written over the file.
TEST_F(LinkedTree, AWriterIsRefusedBetweenTheReadAndTheWrite) {
    for (const DWORD access : {DWORD{FILE_APPEND_DATA}, DWORD{GENERIC_WRITE}}) {
        standin::ResetAll();
        const std::wstring name = L"grow" + std::to_wstring(access) + L".txt";
        const std::wstring path = tree + name;
        WriteBytes(path, "line\n");
        DWORD appendError = 0;
        bool opened = true;
        bool appended = false;
        // The record entry is written between the read and the write.
        standin::BeforeCall("RegSetValueExW", 1, [&] {
            const HANDLE other = CreateFileW(
                path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            opened = other != INVALID_HANDLE_VALUE;
            appendError = GetLastError();
            if (!opened) return;
            LARGE_INTEGER end{};
            DWORD written = 0;
            appended = SetFilePointerEx(other, end, nullptr, FILE_END) &&
                       WriteFile(other, "appended\n", 9, &written, nullptr) && written == 9;
            CloseHandle(other);
        });
        MSIHANDLE session = 0;
        EXPECT_EQ(Config({{L"S", name, L"", tree, kOnInstall}}, {{L"S", L"line", L"LINE", 0, 1, 0}},
                         session),
                  0u)
            << access;
        EXPECT_FALSE(opened) << access;
        EXPECT_FALSE(appended) << access;
        EXPECT_EQ(appendError, static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << access;
        EXPECT_EQ(ReadBytes(path), "LINE\n") << access;
        EXPECT_TRUE(ErrorsOf(session).empty()) << access << ": " << Show(ErrorsOf(session));
    }
}

// A read-only file is read through a read-only handle. Left unchanged by its
// rules, it is left alone (its attribute untouched); changed, it loses the
// attribute through that handle, is written through a handle reopened from
// it, and gets the attribute back. Its backup keeps its attributes and its
// last write time. Nothing is set by name.
TEST_F(LinkedTree, AReadOnlyFileIsChangedThroughItsHandleAndStaysReadOnly) {
    for (const bool changes : {false, true}) {
        standin::ResetAll();
        const std::wstring dir = tree + (changes ? L"ro-changed\\" : L"ro-same\\");
        WriteBytes(dir + L"a.txt", "key");
        ASSERT_TRUE(SetFileAttributesW((dir + L"a.txt").c_str(), FILE_ATTRIBUTE_READONLY));
        WIN32_FIND_DATAW before{};
        const HANDLE first = FindFirstFileW((dir + L"a.txt").c_str(), &before);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        FindClose(first);
        standin::ClearCallLog();
        MSIHANDLE session = 0;
        EXPECT_EQ(Config({{L"S", L"a.txt", L"", dir, kOnInstall}},
                         {{L"S", changes ? L"key" : L"absent", L"KEY", 0, 1, 0}}, session),
                  0u);
        EXPECT_TRUE(ErrorsOf(session).empty()) << Show(ErrorsOf(session));
        EXPECT_TRUE(standin::CallsOf("SetFileAttributesW").empty());
        EXPECT_EQ(ReadBytes(dir + L"a.txt"), changes ? "KEY" : "key");
        EXPECT_NE(GetFileAttributesW((dir + L"a.txt").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
        if (!changes) {
            EXPECT_TRUE(standin::CallsOf("SetFileInformationByHandle").empty());
            EXPECT_EQ(EntriesOf(dir), (std::vector<std::wstring>{L"a.txt"}));
            continue;
        }
        const std::wstring backup = dir + L"a.txt.back";
        EXPECT_EQ(ReadBytes(backup), "key");
        EXPECT_NE(GetFileAttributesW(backup.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
        WIN32_FIND_DATAW found{};
        const HANDLE find = FindFirstFileW(backup.c_str(), &found);
        ASSERT_NE(find, INVALID_HANDLE_VALUE);
        FindClose(find);
        EXPECT_EQ(found.ftLastWriteTime.dwLowDateTime, before.ftLastWriteTime.dwLowDateTime);
        EXPECT_EQ(found.ftLastWriteTime.dwHighDateTime, before.ftLastWriteTime.dwHighDateTime);
    }
}

// The set's folder is looked at once; swapped for a link after its first
// file, it leads every later file elsewhere, and each is left alone.
TEST_F(LinkedTree, ASetsFolderSwappedForALinkMidwayLeadsNoLaterFileElsewhere) {
    const std::wstring base = tree + L"swapped";
    const std::wstring dir = base + L"\\";
    WriteBytes(dir + L"a.txt", "before");
    WriteBytes(dir + L"b.txt", "before");
    WriteBytes(outside + L"b.txt", "before");
    standin::BeforeCall("CreateFileW:" + Narrow(dir + L"b.txt"), 1, [&] {
        MovePath(base, tree + L"moved");
        MakeLink(base, outside.substr(0, outside.size() - 1));
    });
    MSIHANDLE session = 0;
    EXPECT_EQ(Config({{L"S", L"*.txt", L"", dir, kOnInstall}},
                     {{L"S", L"before", L"after", 0, 1, 0}}, session),
              0u);
    EXPECT_EQ(ReadBytes(tree + L"moved\\a.txt"), "after");
    EXPECT_EQ(ReadBytes(outside + L"b.txt"), "before");
    EXPECT_EQ(ErrorsOf(session), (std::vector<std::wstring>{L"4119|" + dir + L"b.txt|S"}))
        << Show(ErrorsOf(session));
}

// A product installed below a junction or on a substituted drive (links of
// the system's own, above the set's folder): rollback holds each file to
// where it led at the update (the final path of the junction's or the
// drive's target) and gives it back. A link planted in the set's folder
// since leads a handle elsewhere and is still refused (4119).
TEST(BelowASystemLink, RollbackGivesTheFilesBack) {
    const struct {
        const char* name;
        bool substitutedDrive;
        bool plantedSince;
    } cases[] = {
        {"junction", false, false},
        {"substituted drive", true, false},
        {"junction, a link planted since", false, true},
    };
    for (const auto& c : cases) {
        standin::ResetAll();
        const std::wstring base = NewTestDirectory();
        const std::wstring real = base + L"real\\app\\";
        WriteBytes(real + L"a.txt", "before");
        // What a link planted in the set's folder would lead rollback to.
        WriteBytes(base + L"outside\\a.txt", "outside");
        WriteBytes(base + L"outside\\a.txt.back", "outside backup");
        std::wstring dir;
        if (c.substitutedDrive) {
            // Its letter sorts after C, whose answer the final path gives.
            standin::MapDrive(L'S', standin::HostPathOf(base + L"real"));
            dir = L"S:\\app\\";
        } else {
            MakeLink(base + L"junction", base + L"real");
            dir = base + L"junction\\app\\";
        }
        MSIHANDLE session = 0;
        ASSERT_EQ(Config({{L"A", L"a.txt", L"", dir, kOnInstall},
                          {L"N", L"new.txt", L"", dir, kOnInstall}},
                         {{L"A", L"before", L"after", 0, 1, 0},
                          {L"N", L"made", L"", kCreateIfMissing, 1, 0}},
                         session),
                  0u)
            << c.name;
        ASSERT_TRUE(ErrorsOf(session).empty()) << c.name << ": " << Show(ErrorsOf(session));
        ASSERT_EQ(ReadBytes(real + L"a.txt"), "after") << c.name;
        ASSERT_EQ(ReadBytes(real + L"new.txt"), "made") << c.name;
        if (c.plantedSince) {
            MovePath(base + L"real\\app", base + L"moved");
            MakeLink(base + L"real\\app", base + L"outside");
        }
        morvane::test::KeptReports reports;
        morvane::Rollback(kProduct, reports);
        if (c.plantedSince) {
            EXPECT_EQ(ReadBytes(base + L"outside\\a.txt"), "outside") << c.name;
            EXPECT_EQ(EntriesOf(base + L"outside\\"),
                      (std::vector<std::wstring>{L"a.txt", L"a.txt.back"}))
                << c.name;
            EXPECT_EQ(ReadBytes(base + L"moved\\a.txt"), "after") << c.name;
            const std::vector<std::int32_t> numbers = reports.Numbers();
            EXPECT_NE(std::find(numbers.begin(), numbers.end(), 4119), numbers.end()) << c.name;
        } else {
            EXPECT_EQ(ReadBytes(real + L"a.txt"), "before") << c.name;
            EXPECT_EQ(EntriesOf(real), std::vector<std::wstring>{L"a.txt"}) << c.name;
            EXPECT_TRUE(reports.Numbers().empty()) << c.name;
            EXPECT_FALSE(standin::RegistryKeyExists(kRecordKey)) << c.name;
        }
        RemoveLinksMade();
    }
}

// Rollback deletes the file the update created, and only that file: one
// written to since is still that file and goes; one put in its place since
// (a file of someone else's under its name), or one whose owner is another
// user (who took it over), is left and reported (4136), and its entry goes.
// One the system, the administrators (who own what LocalSystem creates) or
// the update's own account owns goes. One whose owner cannot be read, or
// cannot be compared with a trusted account (it may be that account), stays
// with its entry (4125, and 4133 at the end). Wine does not model owners (a
// file there is the prefix's user's, whoever made it), so owners are shown
// on the stand-in only.
TEST(CreatedFiles, RollbackDeletesTheMadeFileAndNoneInItsPlace) {
    const struct {
        const char* name;
        bool replaced;
        standin::Owner owner;
        const char* failing;  // a call of the owner's check that fails
        int failingCall;      // which one of them
        std::vector<std::int32_t> reported;
    } cases[] = {
        {"written to since", false, standin::Owner::TheProcess, nullptr, 0, {}},
        {"put in its place since", true, standin::Owner::TheProcess, nullptr, 0, {4136}},
        {"owned by another user", false, standin::Owner::AnotherUser, nullptr, 0, {4136}},
        {"owned by the system", false, standin::Owner::System, nullptr, 0, {}},
        {"owned by the administrators", false, standin::Owner::Administrators, nullptr, 0, {}},
        {"an owner that cannot be read",
         false,
         standin::Owner::TheProcess,
         "GetSecurityInfo",
         1,
         {4125, 4133}},
        // The second comparison is the one with the administrators.
        {"the administrators, not compared",
         false,
         standin::Owner::Administrators,
         "EqualSid",
         2,
         {4125, 4133}},
        {"the administrators' account not made",
         false,
         standin::Owner::Administrators,
         "CreateWellKnownSid",
         2,
         {4125, 4133}},
        {"another user, the system's account not made",
         false,
         standin::Owner::AnotherUser,
         "CreateWellKnownSid",
         1,
         {4125, 4133}},
    };
    for (const auto& c : cases) {
        standin::ResetAll();
        const std::wstring dir = NewTestDirectory();
        MSIHANDLE session = 0;
        ASSERT_EQ(Config({{L"N", L"new.txt", L"", dir, kOnInstall}},
                         {{L"N", L"made", L"", kCreateIfMissing, 1, 0}}, session),
                  0u)
            << c.name;
        ASSERT_EQ(ReadBytes(dir + L"new.txt"), "made") << c.name;
        if (c.replaced) {
            WriteBytes(dir + L"other.txt", "someone else's");
            MovePath(dir + L"other.txt", dir + L"new.txt");
        } else {
            WriteBytes(dir + L"new.txt", "written to since");
        }
        ASSERT_TRUE(standin::SetOwner(dir + L"new.txt", c.owner)) << c.name;
        if (c.failing != nullptr) {
            standin::FailCall(c.failing, c.failingCall, 1, ERROR_ACCESS_DENIED);
        }
        morvane::test::KeptReports reports;
        morvane::Rollback(kProduct, reports);
        standin::ClearFaults();
        EXPECT_EQ(reports.Numbers(), c.reported) << c.name;
        if (c.reported.empty()) {
            EXPECT_FALSE(FileExists(dir + L"new.txt")) << c.name;
        } else {
            EXPECT_EQ(ReadBytes(dir + L"new.txt"),
                      c.replaced ? "someone else's" : "written to since")
                << c.name;
        }
        // Only a file whose owner could not be told keeps its entry.
        EXPECT_EQ(standin::RegistryKeyExists(kRecordKey), c.failing != nullptr) << c.name;
    }
}

// The end of the product's update: its rollback, or else its commit.
void RollBackOrCommit(bool rollback, morvane::test::KeptReports& reports) {
    if (rollback) {
        morvane::Rollback(kProduct, reports);
    } else {
        morvane::Commit(kProduct, reports);
    }
}

// Commit deletes a backup, and rollback deletes one once it gave its file
// back, only when the system, the administrators or the update's own account
// owns it: a user who can write the folder may have put a file of their own
// (with the very bytes, so that rollback takes it) under the backup's name.
// Such a file is left and named (4141), and its entry goes; one whose owner
// cannot be read is left too, and keeps its entry (named at the end).
TEST(Backups, CommitAndRollbackDeleteOnlyTheBackupTheUpdateMade) {
    const struct {
        const char* name;
        bool rollback;
        standin::Owner owner;
        bool ownerUnread;
        std::vector<std::int32_t> reported;
        bool backupLeft;
        bool entryLeft;
    } cases[] = {
        {"commit", false, standin::Owner::TheProcess, false, {}, false, false},
        {"commit, the administrators'",
         false,
         standin::Owner::Administrators,
         false,
         {},
         false,
         false},
        {"commit, another user's", false, standin::Owner::AnotherUser, false, {4141}, true, false},
        {"commit, an owner that cannot be read",
         false,
         standin::Owner::TheProcess,
         true,
         {4131},
         true,
         true},
        {"rollback", true, standin::Owner::TheProcess, false, {}, false, false},
        {"rollback, another user's", true, standin::Owner::AnotherUser, false, {4141}, true, false},
        {"rollback, an owner that cannot be read",
         true,
         standin::Owner::TheProcess,
         true,
         {4130},
         true,
         true},
    };
    for (const auto& c : cases) {
        standin::ResetAll();
        const std::wstring dir = NewTestDirectory();
        WriteBytes(dir + L"a.txt", "before");
        MSIHANDLE session = 0;
        ASSERT_EQ(Config({{L"A", L"a.txt", L"", dir, kOnInstall}},
                         {{L"A", L"before", L"after", 0, 1, 0}}, session),
                  0u)
            << c.name;
        ASSERT_EQ(ReadBytes(dir + L"a.txt.back"), "before") << c.name;
        ASSERT_TRUE(standin::SetOwner(dir + L"a.txt.back", c.owner)) << c.name;
        // Rollback reads no owner before it gives the file back: the first
        // owner read is the deletion's.
        if (c.ownerUnread) standin::FailCall("GetSecurityInfo", 1, 2, ERROR_ACCESS_DENIED);
        morvane::test::KeptReports reports;
        RollBackOrCommit(c.rollback, reports);
        standin::ClearFaults();
        EXPECT_EQ(reports.Numbers(), c.reported) << c.name;
        EXPECT_EQ(ReadBytes(dir + L"a.txt"), c.rollback ? "before" : "after") << c.name;
        EXPECT_EQ(FileExists(dir + L"a.txt.back"), c.backupLeft) << c.name;
        EXPECT_EQ(standin::RegistryKeyExists(kRecordKey), c.entryLeft) << c.name;
    }
}

// A commit or rollback makes the accounts an owner is compared with once,
// for all its files. When one cannot be made (or the token cannot be read),
// every backup whose owner it would have decided stays, with its entry, and
// is named, not only the first (the commit's second look at an entry does
// not ask again): a file the process owns is compared with all three
// accounts.
TEST(Backups, AnOwnerCheckThatCannotBeMadeKeepsEveryBackupItWouldDecide) {
    const struct {
        const char* name;
        bool rollback;
        const char* failing;
        int failingCall;
        std::vector<std::int32_t> reported;
    } cases[] = {
        {"commit, the system's account not made", false, "CreateWellKnownSid", 1, {4131, 4131}},
        {"commit, the token not opened", false, "OpenProcessToken", 1, {4131, 4131}},
        {"commit, the token's user not read", false, "GetTokenInformation", 2, {4131, 4131}},
        {"rollback, the administrators' account not made",
         true,
         "CreateWellKnownSid",
         2,
         {4130, 4130}},
        {"rollback, the token not opened", true, "OpenProcessToken", 1, {4130, 4130}},
    };
    for (const auto& c : cases) {
        standin::ResetAll();
        const std::wstring dir = NewTestDirectory();
        WriteBytes(dir + L"a.txt", "before");
        WriteBytes(dir + L"b.txt", "before");
        MSIHANDLE session = 0;
        ASSERT_EQ(Config({{L"A", L"*.txt", L"", dir, kOnInstall}},
                         {{L"A", L"before", L"after", 0, 1, 0}}, session),
                  0u)
            << c.name;
        standin::FailCall(c.failing, c.failingCall, 1, ERROR_ACCESS_DENIED);
        morvane::test::KeptReports reports;
        RollBackOrCommit(c.rollback, reports);
        standin::ClearFaults();
        EXPECT_EQ(reports.Numbers(), c.reported) << c.name;
        for (const wchar_t* file : {L"a.txt", L"b.txt"}) {
            const std::wstring path = dir + file;
            EXPECT_EQ(ReadBytes(path), c.rollback ? "before" : "after") << c.name;
            EXPECT_EQ(ReadBytes(path + L".back"), "before") << c.name;
        }
        EXPECT_TRUE(standin::RegistryKeyExists(kRecordKey)) << c.name;
    }
}

}  // namespace
