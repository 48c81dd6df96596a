// The preview of a removal's give-back on the stand-in: after an
// installation and its commit, and what a user did to the files since, the
// preview tells each file's outcome without touching a file or the store,
// and the uninstall that follows does what it told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actiondata/ActionDataReader.h"
#include "actions/DeferredActions.h"
#include "backup/GiveBackStore.h"
#include "errors/MessageNumbers.h"
#include "model/FileSet.h"
#include "model/TxtManager.h"
#include "model/UpdateRule.h"
#include "preview/GiveBackPreview.h"
#include "standin/MsiControl.h"
#include "support/ActionDataText.h"
#include "support/GiveBackScenario.h"
#include "support/TestFiles.h"
#include "support/TestRegistry.h"

using morvane::GiveBackOutcome;
using morvane::RuleOption;
using morvane::SetOption;
using namespace morvane::test;

namespace {

const std::wstring kProduct = L"{33333333-2222-3333-4444-555555555555}";
const std::string& kOriginal = kGiveBackOriginal;
const std::string& kLeft = kGiveBackLeft;

UINT RunAs(standin::ScriptActionKind kind, const std::wstring& data) {
    return RunScriptAction(kind, data).result;
}

std::wstring Wide(const std::string& bytes) { return std::wstring(bytes.begin(), bytes.end()); }

// The store's values, as text, to see that the preview left them alone.
std::wstring StoreText() {
    std::wstring text;
    for (const morvane::GiveBackEntry& entry : morvane::ReadGiveBackEntries(kProduct)) {
        text += entry.Path + L"|" + morvane::GiveBackDataOf(entry) + L"\n";
    }
    return text;
}

class GiveBackPreviewFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        DeleteRegistryTree(L"Software\\Velmora");
        dir = NewTestDirectory();
        file = dir + L"settings.ini";
        made = dir + L"made.txt";
        WriteBytes(file, kOriginal);
        sets = GiveBackSets(dir);
        rules = GiveBackRules();
        const std::wstring data = ActionDataText(sets, rules, kProduct);
        ASSERT_EQ(RunAs(standin::ScriptActionKind::Deferred, data), 0u);
        ASSERT_EQ(RunAs(standin::ScriptActionKind::Commit, data), 0u);
        ASSERT_EQ(ReadBytes(file), kLeft);
    }
    void TearDown() override { DeleteRegistryTree(L"Software\\Velmora"); }

    // The preview of the removal, as the tool loads the sets it gives back.
    std::vector<morvane::tool::GiveBackPreviewed> Preview() const {
        morvane::TxtManager manager;
        const std::wstring data = ActionDataText(sets, rules, kProduct);
        morvane::ActionDataReader reader = morvane::ActionDataReader::FromText(data);
        EXPECT_TRUE(reader.Parse());
        manager.Load(reader, morvane::LoadMode::Apply);
        for (morvane::FileSet& set : manager.FileSets) set.GivingBack = true;
        bool whole = false;
        std::vector<morvane::tool::GiveBackPreviewed> shown =
            morvane::tool::PreviewGiveBacks(manager, L"", whole);
        EXPECT_TRUE(whole);
        return shown;
    }
    // The uninstall that gives the files back, and its commit.
    void Uninstall() const {
        const std::wstring uninstall = WithProperty(ActionDataText(sets, rules, kProduct),
                                                    L"MorvaneGiveBackSets", L"Shared\nMade\n");
        ASSERT_EQ(RunAs(standin::ScriptActionKind::Deferred, uninstall), 0u);
        ASSERT_EQ(RunAs(standin::ScriptActionKind::Commit, uninstall), 0u);
    }

    std::wstring dir, file, made;
    std::vector<SetRow> sets;
    std::vector<RuleRow> rules;
};

// Each outcome of the changed file: the preview tells it and the text the
// file would get, leaves every file and the store as they were, and the
// uninstall then gives the file exactly that text.
TEST_F(GiveBackPreviewFixture, TellsWhatTheUninstallDoesAndTouchesNothing) {
    struct Case {
        const char* name;
        const char* userText;  // null: the file was deleted; "": left as installed
        GiveBackOutcome outcome;
        std::string after;  // what the file holds after the uninstall
    };
    const std::string userEdit =
        "[Log]\r\nLevel=warning\r\nSize=10\r\n\r\n[Paths]\r\nHome=D:\\mine\r\n";
    const std::string merged =
        "[Log]\r\nLevel=debug\r\nSize=10\r\n\r\n[Paths]\r\nHome=D:\\mine\r\n";
    const std::string sameLine = "[Log]\r\nLevel=error\r\nSize=10\r\n\r\n[Paths]\r\nHome=C:\\x\r\n";
    const Case cases[] = {
        {"left as installed", "", GiveBackOutcome::Original, kOriginal},
        {"the original already", kOriginal.c_str(), GiveBackOutcome::AlreadyOriginal, kOriginal},
        {"edited elsewhere", userEdit.c_str(), GiveBackOutcome::Merged, merged},
        {"edited on the same line", sameLine.c_str(), GiveBackOutcome::Conflict, sameLine},
        {"deleted", nullptr, GiveBackOutcome::Missing, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.name != cases[0].name) {
            TearDown();
            SetUp();
        }
        if (c.userText == nullptr) {
            RemoveFile(file);
        } else if (*c.userText != '\0') {
            WriteBytes(file, c.userText);
        }
        const std::vector<std::wstring> before = EntriesOf(dir);
        const std::string bytes = c.userText == nullptr ? "" : ReadBytes(file);
        const std::wstring store = StoreText();

        const auto shown = Preview();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].setKey, L"Shared");
        EXPECT_EQ(shown[0].path, file);
        EXPECT_FALSE(shown[0].failure.has_value());
        EXPECT_EQ(shown[0].outcome, c.outcome);
        if (c.outcome == GiveBackOutcome::Original || c.outcome == GiveBackOutcome::Merged) {
            EXPECT_EQ(shown[0].before, Wide(bytes));
            EXPECT_EQ(shown[0].after, Wide(c.after));
        }
        if (c.outcome == GiveBackOutcome::Conflict) {
            EXPECT_EQ(shown[0].beside, file + L".orig");
        }
        EXPECT_EQ(shown[1].outcome, GiveBackOutcome::CreatedDeleted);

        EXPECT_EQ(EntriesOf(dir), before) << "no file made or deleted";
        if (c.userText != nullptr) {
            EXPECT_EQ(ReadBytes(file), bytes);
        }
        EXPECT_EQ(StoreText(), store);
        EXPECT_TRUE(morvane::ReadPendingGiveBacks(kProduct).empty());

        Uninstall();
        if (c.userText != nullptr) {
            EXPECT_EQ(ReadBytes(file), c.after);
        }
        EXPECT_EQ(FileExists(file + L".orig"), c.outcome == GiveBackOutcome::Conflict);
    }
}

// A created file someone changed stays; a kept original that is gone or
// changed since is not written anywhere (the uninstall's 4147), and a
// conflict's original takes the next free name beside the file.
TEST_F(GiveBackPreviewFixture, CreatedFileChangedOriginalGoneAndATakenName) {
    WriteBytes(made, "the user's own notes\r\n");
    WriteBytes(file, "[Log]\r\nLevel=error\r\n");
    WriteBytes(file + L".orig", "someone's\r\n");
    auto shown = Preview();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].outcome, GiveBackOutcome::CreatedKept);
    EXPECT_EQ(shown[0].outcome, GiveBackOutcome::Conflict);
    EXPECT_EQ(shown[0].beside, dir + L"settings_1.ini.orig");

    WriteBytes(dir + L"settings.ini.back", "not the original\r\n");
    shown = Preview();
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_TRUE(shown[0].failure.has_value());
    EXPECT_EQ(shown[0].failure->ErrorNumber, morvane::MessageNumber::OriginalNotKept);
}

}  // namespace
