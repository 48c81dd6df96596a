// What the deferred actions tell the installer's log: a line for each file
// Morvane changed, created, appended to or gave back, a line per set with its
// counts and one for each rule that matched nothing, none of them holding a
// pattern, a replacement or a file's text; and the error of a rule with
// MustMatch that matched nothing, which fails the installation only with
// StopOnError.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "actions/DeferredActions.h"
#include "model/FileSet.h"
#include "model/UpdateRule.h"
#include "standin/ClockControl.h"
#include "standin/MsiControl.h"
#include "support/ActionDataText.h"
#include "support/TestFiles.h"

using morvane::RuleOption;
using morvane::SetOption;
using namespace morvane::test;

namespace {

const std::wstring kProduct = L"{5A0C3E71-1B2D-4E6F-8A9B-0C1D2E3F4A5B}";
constexpr std::int32_t kInstall = SetOption::ApplyOnInstall;

UINT RunAction(standin::ScriptActionKind kind, const std::wstring& data, MSIHANDLE& session) {
    session = standin::CreateSession();
    standin::RunAsScriptAction(session, data, kind);
    return kind == standin::ScriptActionKind::Rollback ? OnMorvaneRollback(session)
                                                       : OnMorvaneConfig(session);
}

// The lines of one message's text, as the log shows them.
std::vector<std::wstring> LinesOf(const std::wstring& text) {
    std::vector<std::wstring> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(L"\r\n", start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::wstring::npos) return lines;
        start = end + 2;
    }
}

// The lines of the messages of one kind (INSTALLMESSAGE_INFO...), in order:
// one message may hold several lines.
std::vector<std::wstring> MessagesOfKind(MSIHANDLE session, int kind) {
    std::vector<std::wstring> lines;
    for (const auto& m : standin::MessagesOf(session)) {
        if ((m.type & 0xFF000000) != static_cast<unsigned>(kind)) continue;
        for (const std::wstring& line : LinesOf(m.text)) lines.push_back(line);
    }
    return lines;
}

// The fields from 1 on of each error message.
std::vector<std::vector<std::wstring>> ErrorFields(MSIHANDLE session) {
    std::vector<std::vector<std::wstring>> errors;
    for (const auto& m : standin::MessagesOf(session)) {
        if ((m.type & 0xFF000000) != INSTALLMESSAGE_ERROR) continue;
        errors.emplace_back(m.fields.begin() + 1, m.fields.end());
    }
    return errors;
}

TEST(InstallationLog, SaysWhatBecameOfEachFileAndSet) {
    const std::wstring dir = NewTestDirectory();
    WriteBytes(dir + L"a.ini", "key=OldZq\r\n");
    WriteBytes(dir + L"b.ini", "nothing here\r\n");
    WriteBytes(dir + L"c.ini", std::string("\xFF\xFEO\0l\0d\0Z\0q\0", 12));
    WriteBytes(dir + L"log.txt", "one\r\n");
    const std::wstring data = ActionDataText(
        {
            {L"Inis", L"*.ini", L"", dir, kInstall},
            {L"Log", L"log.txt", L"", dir, kInstall},
            {L"Made", L"made.txt", L"", dir, kInstall},
        },
        {
            {L"Inis", L"OldZq", L"NewZq", 0, 1, 0},
            {L"Inis", L"AbsentZq", L"x", 0, 7, 0},
            {L"Log", L"AppendedZq", L"", RuleOption::AppendText, 1, 0},
            {L"Made", L"MadeZq", L"", RuleOption::CreateIfMissing, 1, 1},
        },
        kProduct);
    MSIHANDLE session = 0;
    ASSERT_EQ(RunAction(standin::ScriptActionKind::Deferred, data, session), 0u);
    EXPECT_TRUE(ErrorFields(session).empty());

    const std::vector<std::wstring> expected = {
        L"Morvane: set Inis: changed " + dir + L"a.ini (ANSI).",
        L"Morvane: set Inis: changed " + dir + L"c.ini (UTF-16 LE with byte-order mark).",
        L"Morvane: set Inis: rule 7 matched in none of the set's files.",
        L"Morvane: set Inis: 3 files: 2 changed, 0 created, 0 appended to, 1 unchanged, "
        L"0 not text, 0 failed.",
        L"Morvane: set Log: appended to " + dir + L"log.txt (ANSI).",
        L"Morvane: set Log: 1 file: 0 changed, 0 created, 1 appended to, 0 unchanged, "
        L"0 not text, 0 failed.",
        L"Morvane: set Made: created " + dir + L"made.txt (UTF-8 with byte-order mark).",
        L"Morvane: set Made: 1 file: 0 changed, 1 created, 0 appended to, 0 unchanged, "
        L"0 not text, 0 failed.",
    };
    const std::vector<std::wstring> info = MessagesOfKind(session, INSTALLMESSAGE_INFO);
    EXPECT_EQ(info, expected);
    // Patterns, replacements and texts may hold secrets: no message of the
    // installation holds any of them.
    for (const auto& m : standin::MessagesOf(session)) {
        EXPECT_EQ(m.text.find(L"Zq"), std::wstring::npos) << Narrow(m.text);
    }

    // The rollback gives the changed files back and deletes the created one.
    MSIHANDLE rollback = 0;
    ASSERT_EQ(RunAction(standin::ScriptActionKind::Rollback, data, rollback), 0u);
    std::vector<std::wstring> undone = MessagesOfKind(rollback, INSTALLMESSAGE_INFO);
    std::sort(undone.begin(), undone.end());
    EXPECT_EQ(undone, (std::vector<std::wstring>{
                          L"Morvane: deleted " + dir +
                              L"made.txt, which the installation had "
                              L"created.",
                          L"Morvane: gave " + dir + L"a.ini back from its backup.",
                          L"Morvane: gave " + dir + L"c.ini back from its backup.",
                          L"Morvane: gave " + dir + L"log.txt back from its backup.",
                      }));
    EXPECT_EQ(ReadBytes(dir + L"a.ini"), "key=OldZq\r\n");
}

// A failed file is not told as changed: its error tells it, naming its set
// and the failed rule's Order after the file, and the set counts it. Whether
// the set's rules would have matched in it cannot be told, so no rule is
// said to have matched nothing.
TEST(InstallationLog, AFailedFileIsToldByItsError) {
    const std::wstring dir = NewTestDirectory();
    WriteBytes(dir + L"a.txt", "old\r\n");
    const std::wstring data =
        ActionDataText({{L"Txt", L"a.txt", L"", dir, kInstall}},
                       {
                           {L"Txt", L"old", L"new", 0, 1, 0},
                           {L"Txt", L"(unclosed", L"x", RuleOption::RegularExpression, 4, 0},
                       },
                       kProduct);
    MSIHANDLE session = 0;
    ASSERT_EQ(RunAction(standin::ScriptActionKind::Deferred, data, session), 0u);
    EXPECT_EQ(ErrorFields(session),
              (std::vector<std::vector<std::wstring>>{{L"4159", dir + L"a.txt", L"Txt", L"4"}}));
    EXPECT_EQ(MessagesOfKind(session, INSTALLMESSAGE_INFO),
              (std::vector<std::wstring>{
                  L"Morvane: set Txt: 1 file: 0 changed, 0 created, 0 appended to, 0 unchanged, "
                  L"0 not text, 1 failed.",
              }));
    EXPECT_EQ(ReadBytes(dir + L"a.txt"), "old\r\n");
}

// The lines of many files go a hundred to a message, and those gathered
// before an error go before it: the log reads in the order of the files.
TEST(InstallationLog, LinesGoInHundredsAndAlwaysBeforeAnError) {
    const std::wstring dir = NewTestDirectory();
    std::vector<std::wstring> names;
    for (int i = 0; i < 205; ++i) {
        wchar_t name[16];
        std::swprintf(name, 16, L"f%03d.txt", i);
        names.push_back(dir + name);
        // The 151st file's new text holds what the ANSI code page cannot.
        WriteBytes(names.back(), i == 150 ? "k=zzz\r\n" : "k=old\r\n");
    }
    const std::wstring data = ActionDataText({{L"Many", L"*.txt", L"", dir, kInstall}},
                                             {
                                                 {L"Many", L"old", L"new", 0, 1, 0},
                                                 {L"Many", L"zzz", L"\u4E2D", 0, 2, 0},
                                             },
                                             kProduct);
    // Within the pace: nothing but the lines and the error decides when a
    // message goes.
    standin::HoldClock(0);
    MSIHANDLE session = 0;
    ASSERT_EQ(RunAction(standin::ScriptActionKind::Deferred, data, session), 0u);

    std::vector<std::wstring> told;  // "error" or the number of lines of each message
    std::vector<std::wstring> lines;
    for (const auto& m : standin::MessagesOf(session)) {
        const unsigned kind = m.type & 0xFF000000;
        if (kind == INSTALLMESSAGE_ERROR) told.push_back(L"error " + m.fields.at(2));
        if (kind != INSTALLMESSAGE_INFO) continue;
        const std::vector<std::wstring> inMessage = LinesOf(m.text);
        lines.insert(lines.end(), inMessage.begin(), inMessage.end());
        told.push_back(std::to_wstring(inMessage.size()));
    }
    EXPECT_EQ(told, (std::vector<std::wstring>{L"100", L"50", L"error " + names[150], L"55"}));
    std::vector<std::wstring> expected;
    for (int i = 0; i < 205; ++i) {
        if (i != 150) expected.push_back(L"Morvane: set Many: changed " + names[i] + L" (ANSI).");
    }
    expected.push_back(
        L"Morvane: set Many: 205 files: 204 changed, 0 created, 0 appended to, 0 unchanged, "
        L"0 not text, 1 failed.");
    EXPECT_EQ(lines, expected);
}

// A rule with MustMatch that matches in none of its set's files: 4123 with
// the set and the rule's Order. With StopOnError the action fails and the
// files stay for the rollback to give back; without it the set's other
// changes stay and the action succeeds. Rules that match, and rules without
// the bit, are no error.
TEST(InstallationLog, AMustMatchRuleThatMatchesNothingIsAnError) {
    const struct {
        const char* name;
        std::int32_t setOptions;
        UINT result;
    } cases[] = {
        {"with StopOnError", kInstall | SetOption::StopOnError, 1603u},
        {"without StopOnError", kInstall, 0u},
    };
    for (const auto& c : cases) {
        const std::wstring dir = NewTestDirectory();
        WriteBytes(dir + L"a.txt", "port=80\r\n");
        WriteBytes(dir + L"b.txt", "port=81\r\n");
        const std::wstring data = ActionDataText(
            {
                {L"Ports", L"*.txt", L"", dir, c.setOptions},
                {L"Later", L"later.txt", L"", dir, kInstall},
            },
            {
                {L"Ports", L"port=", L"Port=", RuleOption::MustMatch, 1, 0},
                {L"Ports", L"host=", L"Host=", RuleOption::MustMatch, 2, 0},
                {L"Ports", L"absent", L"x", 0, 3, 0},
                {L"Later", L"made", L"", RuleOption::CreateIfMissing, 1, 0},
            },
            kProduct);
        MSIHANDLE session = 0;
        EXPECT_EQ(RunAction(standin::ScriptActionKind::Deferred, data, session), c.result)
            << c.name;
        EXPECT_EQ(ErrorFields(session),
                  (std::vector<std::vector<std::wstring>>{{L"4123", L"Ports", L"2"}}))
            << c.name;
        EXPECT_EQ(ReadBytes(dir + L"a.txt"), "Port=80\r\n") << c.name;
        // Only the rule without the bit gets the line; the error tells the other.
        const std::vector<std::wstring> info = MessagesOfKind(session, INSTALLMESSAGE_INFO);
        EXPECT_EQ(std::count(info.begin(), info.end(),
                             L"Morvane: set Ports: rule 3 matched in none of the set's files."),
                  1)
            << c.name;
        for (const std::wstring& line : info) {
            EXPECT_EQ(line.find(L"rule 2"), std::wstring::npos) << c.name;
        }
        // A failed set stops the pass: the later set does not run.
        EXPECT_EQ(FileExists(dir + L"later.txt"), c.result == 0u) << c.name;
    }
}

}  // namespace
