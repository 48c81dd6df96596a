// A backup lies next to the file it gives back, so a later set whose mask
// matches it (a set over "*" after one over "*.ini", or a second pass of an
// installation that was never finished) lists it among its files. The pass
// leaves such backups alone, and rollback gives back every byte.
#include "actions/DeferredActions.h"
#include "model/FileSet.h"
#include "model/UpdateRule.h"
#include "standin/MsiControl.h"
#include "standin/RegistryControl.h"
#include "support/ActionDataText.h"
#include "support/TestFiles.h"
#include "support/TestRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

using test::EntriesOf;
using test::ReadBytes;
using test::RuleRow;
using test::SetRow;
using test::WriteBytes;

const wchar_t* const kProduct = L"{3C5E7A91-B2D4-4F60-8A1C-2E4F6A8B0D13}";
const std::string kIniBefore = "key=old\r\n";
const std::string kIniAfterBoth = "KEY=new\r\n";

UINT RunAs(standin::ScriptActionKind kind, const std::wstring& data,
           UINT(__stdcall* action)(MSIHANDLE)) {
    const MSIHANDLE session = standin::CreateSession();
    standin::RunAsScriptAction(session, data, kind);
    return action(session);
}

UINT Update(const std::wstring& data) {
    return RunAs(standin::ScriptActionKind::Deferred, data, OnMorvaneConfig);
}

// The first set changes "old" to "new", the second "key" to "KEY": a backup
// the second set rewrote would no longer hold the text before both.
SetRow Set(const std::wstring& key, const std::wstring& mask, const std::wstring& directory) {
    return SetRow{key, mask, L"", directory, SetOption::Recursive};
}
const std::vector<RuleRow> kRules = {{L"INI", L"old", L"new", 0, 1, 0},
                                     {L"ALL", L"key", L"KEY", RuleOption::MatchCase, 1, 0}};

struct Case {
    const char* name;
    // The passes of the installation, each one update action: all but the
    // last are left unfinished, without rollback or commit.
    std::vector<std::vector<std::wstring>> passes;
};

TEST(LaterSets, BackupsMatchedByALaterSetAreLeftAloneAndRollbackGivesEveryByteBack) {
    const std::vector<Case> cases = {
        {"one pass, \"*.ini\" then \"*\"", {{L"INI", L"ALL"}}},
        {"an unfinished pass, then \"*\"", {{L"INI"}, {L"ALL"}}},
        {"an unfinished pass, then both sets", {{L"INI"}, {L"INI", L"ALL"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring dir = test::NewTestDirectory();
        WriteBytes(dir + L"a.ini", kIniBefore);
        WriteBytes(dir + L"sub\\c.ini", kIniBefore);
        WriteBytes(dir + L"sub\\d.txt", "other");

        std::wstring data;
        for (const std::vector<std::wstring>& pass : c.passes) {
            std::vector<SetRow> sets;
            for (const std::wstring& key : pass) {
                sets.push_back(Set(key, key == L"INI" ? L"*.ini" : L"*", dir));
            }
            data = test::ActionDataText(sets, kRules, kProduct);
            ASSERT_EQ(Update(data), 0u);
        }
        EXPECT_EQ(ReadBytes(dir + L"a.ini"), kIniAfterBoth);
        EXPECT_EQ(ReadBytes(dir + L"sub\\c.ini"), kIniAfterBoth);
        EXPECT_EQ(ReadBytes(dir + L"a.ini.back"), kIniBefore);
        EXPECT_EQ(ReadBytes(dir + L"sub\\c.ini.back"), kIniBefore);
        EXPECT_EQ(EntriesOf(dir + L"sub"),
                  (std::vector<std::wstring>{L"c.ini", L"c.ini.back", L"d.txt"}));
        EXPECT_EQ(standin::RegistryValueNames(test::BackupRecordKey(kProduct)).size(), 2u);

        ASSERT_EQ(RunAs(standin::ScriptActionKind::Rollback, data, OnMorvaneRollback), 0u);
        EXPECT_EQ(EntriesOf(dir), (std::vector<std::wstring>{L"a.ini", L"sub"}));
        EXPECT_EQ(EntriesOf(dir + L"sub"), (std::vector<std::wstring>{L"c.ini", L"d.txt"}));
        EXPECT_EQ(ReadBytes(dir + L"a.ini"), kIniBefore);
        EXPECT_EQ(ReadBytes(dir + L"sub\\c.ini"), kIniBefore);
        EXPECT_EQ(ReadBytes(dir + L"sub\\d.txt"), "other");
        EXPECT_FALSE(standin::RegistryKeyExists(test::BackupRecordKey(kProduct)));
    }
}

// The record names a backup under another spelling of its folder (letter
// case, a trailing backslash): it is still the record's backup.
TEST(LaterSets, ABackupIsKnownWhateverSpellingOfItsFolderTheLaterSetUses) {
    const std::wstring dir = test::NewTestDirectory();
    WriteBytes(dir + L"Sub\\c.ini", kIniBefore);
    std::wstring other = dir + L"SUB\\";
    ASSERT_EQ(Update(test::ActionDataText({Set(L"INI", L"*.ini", dir + L"Sub")}, kRules, kProduct)),
              0u);
    const std::wstring data = test::ActionDataText({Set(L"ALL", L"*", other)}, kRules, kProduct);
    ASSERT_EQ(Update(data), 0u);
    EXPECT_EQ(ReadBytes(dir + L"Sub\\c.ini.back"), kIniBefore);
    ASSERT_EQ(RunAs(standin::ScriptActionKind::Rollback, data, OnMorvaneRollback), 0u);
    EXPECT_EQ(EntriesOf(dir + L"Sub"), (std::vector<std::wstring>{L"c.ini"}));
    EXPECT_EQ(ReadBytes(dir + L"Sub\\c.ini"), kIniBefore);
}

}  // namespace
}  // namespace morvane
