// The progress the installer shows for the update: the immediate action adds
// a share per file set it hands on to the script's total, and the deferred
// action names each file as it begins it and spends exactly that share, set
// by set, whatever each set holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actions/DeferredActions.h"
#include "actions/ImmediateActions.h"
#include "model/FileSet.h"
#include "model/UpdateRule.h"
#include "standin/MsiConditionsControl.h"
#include "standin/MsiControl.h"
#include "support/ActionDataText.h"
#include "support/TestFiles.h"
#include "TestSession.h"
#include "update/SetProgress.h"

namespace morvane {
namespace {

using standin::MsiCell;

// One message of the update as the test reads it: ACTIONDATA with its item,
// or a PROGRESS message with its two fields.
struct Sent {
    int kind;
    std::vector<std::wstring> fields;
};

std::vector<Sent> ProgressAndActionData(MSIHANDLE session) {
    std::vector<Sent> sent;
    for (const auto& m : standin::MessagesOf(session)) {
        const int kind = m.type & 0xFF000000;
        if (kind != INSTALLMESSAGE_PROGRESS && kind != INSTALLMESSAGE_ACTIONDATA) continue;
        sent.push_back({kind, std::vector<std::wstring>(m.fields.begin() + 1, m.fields.end())});
    }
    return sent;
}

TEST(Progress, TheImmediateActionAddsAShareForEachSetItHandsOn) {
    const MSIHANDLE session = standin::CreateSession();
    standin::SetSessionProperty(session, L"ProductCode", L"{product code}");
    standin::SetSessionProperty(session, L"APPDIR", L"C:\\app\\");
    standin::SetComponentState(session, L"Comp1", INSTALLSTATE_ABSENT, INSTALLSTATE_LOCAL);
    standin::SetComponentState(session, L"Comp2", INSTALLSTATE_ABSENT, INSTALLSTATE_ABSENT);
    test::CreateSetTable(session, L"s72");
    test::CreateRuleTable(session);
    for (const wchar_t* key : {L"One", L"Two"}) {
        standin::InsertRow(session, L"QX_MorvaneSet",
                           {key, L"Comp1", L"*.ini", MsiCell::Null(), L"APPDIR", 1});
    }
    // Not installed: not handed on, and no share.
    standin::InsertRow(session, L"QX_MorvaneSet",
                       {L"Off", L"Comp2", L"*.ini", MsiCell::Null(), L"APPDIR", 1});
    ASSERT_EQ(OnMorvaneInstall(session), 0u);
    const std::vector<Sent> sent = ProgressAndActionData(session);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, INSTALLMESSAGE_PROGRESS);
    EXPECT_EQ(sent[0].fields, (std::vector<std::wstring>{L"3", std::to_wstring(2 * kTicksPerSet)}));

    // A package without sets adds nothing.
    const MSIHANDLE empty = standin::CreateSession();
    standin::SetSessionProperty(empty, L"ProductCode", L"{product code}");
    ASSERT_EQ(OnMorvaneInstall(empty), 0u);
    EXPECT_TRUE(ProgressAndActionData(empty).empty());
}

TEST(Progress, TheUpdateNamesEachFileAndSpendsEachSetsShare) {
    const std::wstring dir = test::NewTestDirectory();
    for (const wchar_t* name : {L"a.ini", L"b.ini", L"c.ini"}) {
        test::WriteBytes(dir + name, "k=old\r\n");
    }
    const std::wstring data = test::ActionDataText(
        {
            {L"Inis", L"*.ini", L"", dir, SetOption::ApplyOnInstall},
            {L"None", L"*.none", L"", dir, SetOption::ApplyOnInstall},
            {L"Relative", L"*.ini", L"", L"relative\\", SetOption::ApplyOnInstall},
        },
        {{L"Inis", L"old", L"new", 0, 1, 0}}, L"{9A8B7C6D-1111-2222-3333-444455556666}");
    const MSIHANDLE session = standin::CreateSession();
    standin::RunAsScriptAction(session, data, standin::ScriptActionKind::Deferred);
    ASSERT_EQ(OnMorvaneConfig(session), 0u);

    std::vector<std::wstring> items;
    long long spent = 0;
    bool spentBeforeFirstItem = false;
    for (const Sent& s : ProgressAndActionData(session)) {
        if (s.kind == INSTALLMESSAGE_ACTIONDATA) {
            ASSERT_EQ(s.fields.size(), 1u);
            items.push_back(s.fields[0]);
            continue;
        }
        ASSERT_EQ(s.fields.size(), 2u);
        EXPECT_EQ(s.fields[0], L"2") << "only increments";
        EXPECT_GT(std::stoll(s.fields[1]), 0) << "no empty increment";
        if (items.empty()) spentBeforeFirstItem = true;
        spent += std::stoll(s.fields[1]);
    }
    EXPECT_EQ(items, (std::vector<std::wstring>{dir + L"a.ini", dir + L"b.ini", dir + L"c.ini"}));
    EXPECT_FALSE(spentBeforeFirstItem);
    // The set without files and the refused set spend their shares too.
    EXPECT_EQ(spent, 3LL * kTicksPerSet);
}

TEST(Progress, ASetsShareIsSpreadOverItsFilesWithNothingLeft) {
    for (const std::size_t files :
         {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{100000}}) {
        SetProgress progress(files);
        long long spent = 0;
        int least = kTicksPerSet;
        int most = 0;
        for (std::size_t i = 0; i < files; ++i) {
            const int ticks = progress.NextFile();
            spent += ticks;
            least = std::min(least, ticks);
            most = std::max(most, ticks);
        }
        EXPECT_EQ(progress.NextFile(), 0) << files << " files";
        spent += progress.Rest();
        EXPECT_EQ(spent, kTicksPerSet) << files << " files";
        if (files > 0) {
            EXPECT_LE(most - least, 1) << files << " files";
        }
        EXPECT_EQ(progress.Rest(), 0) << files << " files";
    }
}

}  // namespace
}  // namespace morvane
