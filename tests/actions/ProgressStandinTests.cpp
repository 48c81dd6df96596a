// The progress the installer shows for the update: the immediate action adds
// a share per file set it hands on to the script's total, and the deferred
// action names each file as it begins it and spends exactly that share, set
// by set, whatever each set holds; at a pace that keeps the messages few,
// and stopping at a user's cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actions/DeferredActions.h"
#include "actions/ImmediateActions.h"
#include "model/FileSet.h"
#include "model/UpdateRule.h"
#include "standin/ClockControl.h"
#include "standin/Faults.h"
#include "standin/MsiConditionsControl.h"
#include "standin/MsiControl.h"
#include "support/ActionDataText.h"
#include "support/TestFiles.h"
#include "TestSession.h"
#include "actions/PassMessages.h"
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

// Three files that the rule changes, a set without files and a refused set.
struct ProgressCase {
    std::wstring dir = test::NewTestDirectory();
    std::wstring data;

    ProgressCase() {
        for (const wchar_t* name : {L"a.ini", L"b.ini", L"c.ini"}) {
            test::WriteBytes(dir + name, "k=old\r\n");
        }
        data = test::ActionDataText(
            {
                {L"Inis", L"*.ini", L"", dir, SetOption::ApplyOnInstall},
                {L"None", L"*.none", L"", dir, SetOption::ApplyOnInstall},
                {L"Relative", L"*.ini", L"", L"relative\\", SetOption::ApplyOnInstall},
            },
            {{L"Inis", L"old", L"new", 0, 1, 0}}, L"{9A8B7C6D-1111-2222-3333-444455556666}");
    }
};

// The files named and the ticks each progress message spent, in order.
struct Told {
    std::vector<std::wstring> items;
    std::vector<long long> ticks;
    bool spentBeforeFirstItem = false;
};

Told ToldOf(MSIHANDLE session) {
    Told told;
    for (const Sent& s : ProgressAndActionData(session)) {
        if (s.kind == INSTALLMESSAGE_ACTIONDATA) {
            EXPECT_EQ(s.fields.size(), 1u);
            told.items.push_back(s.fields.at(0));
            continue;
        }
        EXPECT_EQ(s.fields.size(), 2u);
        EXPECT_EQ(s.fields.at(0), L"2") << "only increments";
        EXPECT_GT(std::stoll(s.fields.at(1)), 0) << "no empty increment";
        if (told.items.empty()) told.spentBeforeFirstItem = true;
        told.ticks.push_back(std::stoll(s.fields.at(1)));
    }
    return told;
}

// The clock moves on by `step` milliseconds before each read of a file, until
// the faults are cleared.
void AdvanceClockBeforeEachRead(unsigned long long step) {
    standin::BeforeCall("ReadFile", 1, [step] {
        standin::AdvanceClock(step);
        AdvanceClockBeforeEachRead(step);
    });
}

long long Sum(const std::vector<long long>& ticks) {
    long long sum = 0;
    for (const long long t : ticks) sum += t;
    return sum;
}

TEST(Progress, TheUpdateNamesFilesAtItsPaceAndSpendsEachSetsShare) {
    // A file begins as its read is about to start: the clock moves on by
    // `step` milliseconds before each.
    const struct {
        const char* name;
        unsigned long long step;
        std::vector<const wchar_t*> named;  // the files named, in order
        int increments;                     // progress messages
    } cases[] = {
        // Within the pace only the set's first file is named, and the
        // ticks go at each set's end (the refused set's at the end of the
        // pass).
        {"within the pace", 0, {L"a.ini"}, 3},
        // Each file begins just under the pace after the one before it:
        // the second is not named, the third is.
        {"just under the pace", PassMessages::kPace - 1, {L"a.ini", L"c.ini"}, 4},
        // At the pace each file is named, after the ticks of the files
        // before it.
        {"at the pace", PassMessages::kPace, {L"a.ini", L"b.ini", L"c.ini"}, 5},
    };
    for (const auto& c : cases) {
        const ProgressCase files;
        standin::HoldClock(1000);
        AdvanceClockBeforeEachRead(c.step);
        const MSIHANDLE session = standin::CreateSession();
        standin::RunAsScriptAction(session, files.data, standin::ScriptActionKind::Deferred);
        ASSERT_EQ(OnMorvaneConfig(session), 0u) << c.name;
        standin::ClearFaults();

        const Told told = ToldOf(session);
        std::vector<std::wstring> named;
        for (const wchar_t* name : c.named) named.push_back(files.dir + name);
        EXPECT_EQ(told.items, named) << c.name;
        EXPECT_FALSE(told.spentBeforeFirstItem) << c.name;
        EXPECT_EQ(told.ticks.size(), static_cast<std::size_t>(c.increments)) << c.name;
        EXPECT_EQ(Sum(told.ticks), 3LL * kTicksPerSet) << c.name;
        EXPECT_EQ(test::ReadBytes(files.dir + L"c.ini"), "k=new\r\n") << c.name;
    }
}

TEST(Progress, ACancelStopsTheSetAtTheNextFileAsAFailure) {
    // The clock moves at the pace, so that each file is told: the cancel
    // answers the first file's ActionData, or the progress message that
    // spends its ticks before the second file is named.
    for (const int nth : {1, 2}) {
        const ProgressCase files;
        standin::HoldClock(1000);
        AdvanceClockBeforeEachRead(PassMessages::kPace);
        const MSIHANDLE session = standin::CreateSession();
        standin::RunAsScriptAction(session, files.data, standin::ScriptActionKind::Deferred);
        standin::CancelFromMessage(session, nth);
        EXPECT_EQ(OnMorvaneConfig(session), 1603u) << nth;
        standin::ClearFaults();

        // Answered at the first file, the cancel stops the set before that
        // very file; answered later, before the one that was being begun.
        const std::wstring next = files.dir + (nth == 1 ? L"a.ini" : L"b.ini");
        EXPECT_EQ(test::ReadBytes(files.dir + L"a.ini"), nth == 1 ? "k=old\r\n" : "k=new\r\n")
            << nth;
        EXPECT_EQ(test::ReadBytes(files.dir + L"b.ini"), "k=old\r\n") << nth;
        EXPECT_EQ(test::ReadBytes(files.dir + L"c.ini"), "k=old\r\n") << nth;
        std::wstring log;
        for (const std::wstring& line : standin::InstallerLogOf(session)) log += line + L"\n";
        EXPECT_NE(log.find(L"Morvane: set Inis: stopped before " + next +
                           L": the installation was cancelled."),
                  std::wstring::npos)
            << nth;
        // The set's counts are those of the files it dealt with.
        EXPECT_NE(log.find(nth == 1 ? L"Morvane: set Inis: 0 files: 0 changed"
                                    : L"Morvane: set Inis: 1 file: 1 changed"),
                  std::wstring::npos)
            << nth;
    }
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
