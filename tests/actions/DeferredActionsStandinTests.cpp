// The three deferred exports end to end on the stand-in platform: each runs in
// its own installer session, as the installer runs them from the script, with
// the ActionData the immediate action would have captured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "actions/DeferredActions.h"
#include "model/FileSet.h"
#include "model/UpdateRule.h"
#include "standin/Faults.h"
#include "standin/FilesControl.h"
#include "standin/ModulesControl.h"
#include "standin/MsiControl.h"
#include "standin/RegistryControl.h"
#include "support/ActionDataText.h"
#include "support/TestFiles.h"
#include "support/TestRegistry.h"

using morvane::RuleOption;
using morvane::SetOption;
using namespace morvane::test;

namespace {

const std::wstring kProduct = L"{11111111-2222-3333-4444-555555555555}";
const std::wstring kRecordKey = BackupRecordKey(kProduct);

using morvane::test::RuleRow;
using morvane::test::SetRow;

std::wstring ActionData(const std::vector<SetRow>& sets, const std::vector<RuleRow>& rules,
                        const std::wstring& rollbackDisabled = L"",
                        const std::wstring& product = kProduct) {
    return morvane::test::ActionDataText(sets, rules, product, rollbackDisabled);
}

UINT RunAs(standin::ScriptActionKind kind, const std::wstring& data,
           MSIHANDLE* sessionOut = nullptr) {
    const MSIHANDLE session = standin::CreateSession();
    standin::RunAsScriptAction(session, data, kind);
    if (sessionOut != nullptr) *sessionOut = session;
    switch (kind) {
        case standin::ScriptActionKind::Deferred:
            return OnMorvaneConfig(session);
        case standin::ScriptActionKind::Rollback:
            return OnMorvaneRollback(session);
        case standin::ScriptActionKind::Commit:
            return OnMorvaneCommit(session);
    }
    return 0;
}

UINT Config(const std::wstring& data, MSIHANDLE* session = nullptr) {
    return RunAs(standin::ScriptActionKind::Deferred, data, session);
}

// The numbers and first arguments of the error messages a session received.
std::vector<std::wstring> ErrorsOf(MSIHANDLE session) {
    std::vector<std::wstring> errors;
    for (const auto& m : standin::MessagesOf(session)) {
        if ((m.type & 0xFF000000) != INSTALLMESSAGE_ERROR) continue;
        errors.push_back(m.fields.at(1) + L" " + (m.fields.size() > 2 ? m.fields[2] : L""));
    }
    return errors;
}

// The text of the record entry for `path`, up to its terminator, without the
// digest of a backup's bytes (the backup tests check it).
std::wstring RecordData(const std::wstring& path) {
    standin::RegistryValue value;
    if (!standin::GetRegistryValue(kRecordKey, path, value)) return L"(none)";
    std::wstring text;
    for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
        const wchar_t unit = static_cast<wchar_t>(value.data[i] | (value.data[i + 1] << 8));
        if (unit == 0) break;
        text += unit;
    }
    const std::size_t digest = text.find(L"|=");
    if (digest != std::wstring::npos) text.erase(digest, 2 + 64);
    return text;
}

std::vector<std::wstring> BackFilesIn(const std::wstring& dir) {
    std::vector<std::wstring> backs;
    for (const std::wstring& name : EntriesOf(dir)) {
        if (name.size() > 5 && name.compare(name.size() - 5, 5, L".back") == 0) {
            backs.push_back(name);
        }
    }
    return backs;
}

// A product with sets in several encodings, nested folders, a created file
// and a kept backup.
class ProductFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = NewTestDirectory();
        files = {
            {L"app.ini", std::string("[Server]\r\nName=caf\xE9\r\nPort=80\r\n")},
            {L"web.config", std::string("\xEF\xBB\xBF<add key=\"timeout\" value=\"30\"/>")},
            {L"data.xml", std::string("\xFF\xFE<\0a\0>\0o\0l\0d\0<\0/\0a\0>\0", 22)},
            {L"sub\\deep\\notes.txt", std::string("hello w\xC3\xB6rld, hello")},
            {L"sub\\skip.txt", std::string("hello skipped")},
        };
        for (const auto& f : files) WriteBytes(dir + f.first, f.second);
        data = ActionData(
            {
                {L"Ini", L"*.ini", L"", dir, SetOption::ApplyOnInstall | SetOption::KeepBackup},
                {L"Config", L"*.config", L"", dir, SetOption::ApplyOnInstall},
                {L"Xml", L"data.xml", L"", dir, SetOption::ApplyOnInstall},
                {L"Text", L"*.txt", L"skip.txt", dir,
                 SetOption::ApplyOnInstall | SetOption::Recursive},
                {L"Created", L"new.txt", L"", dir + L"sub", SetOption::ApplyOnInstall},
            },
            {
                {L"Ini", L"Port=80", L"Port=8080", 0, 1, 0},
                {L"Config", L"value=\"(\\d+)\"", L"value=\"1$1\"", RuleOption::RegularExpression, 1,
                 0},
                {L"Xml", L"old", L"new", 0, 1, 0},
                {L"Text", L"HELLO", L"bye", RuleOption::FirstOnly, 1, 0},
                {L"Created", L"created text", L"", RuleOption::CreateIfMissing, 1, 2},
            });
    }

    void ExpectFilesAsBefore() {
        for (const auto& f : files) {
            EXPECT_EQ(ReadBytes(dir + f.first), f.second) << "file: " << Narrow(f.first);
        }
        EXPECT_FALSE(FileExists(dir + L"sub\\new.txt"));
    }

    std::wstring dir;
    std::vector<std::pair<std::wstring, std::string>> files;
    std::wstring data;
};

TEST_F(ProductFixture, ConfigChangesEveryFileInItsOwnEncodingAndRecordsTheBackups) {
    MSIHANDLE session = 0;
    ASSERT_EQ(Config(data, &session), 0u);
    EXPECT_TRUE(ErrorsOf(session).empty());

    EXPECT_EQ(ReadBytes(dir + L"app.ini"),
              std::string("[Server]\r\nName=caf\xE9\r\nPort=8080\r\n"));
    EXPECT_EQ(ReadBytes(dir + L"web.config"),
              std::string("\xEF\xBB\xBF<add key=\"timeout\" value=\"130\"/>"));
    EXPECT_EQ(ReadBytes(dir + L"data.xml"),
              std::string("\xFF\xFE<\0a\0>\0n\0e\0w\0<\0/\0a\0>\0", 22));
    EXPECT_EQ(ReadBytes(dir + L"sub\\deep\\notes.txt"), std::string("bye w\xC3\xB6rld, hello"));
    EXPECT_EQ(ReadBytes(dir + L"sub\\skip.txt"), "hello skipped");
    EXPECT_EQ(ReadBytes(dir + L"sub\\new.txt"), std::string("\xFF\xFE"
                                                            "c\0r\0e\0a\0t\0e\0d\0 \0t\0e\0x\0t\0",
                                                            26));

    EXPECT_EQ(ReadBytes(dir + L"app.ini.back"), files[0].second);
    EXPECT_EQ(ReadBytes(dir + L"web.config.back"), files[1].second);
    EXPECT_EQ(ReadBytes(dir + L"data.xml.back"), files[2].second);
    EXPECT_EQ(ReadBytes(dir + L"sub\\deep\\notes.txt.back"), files[3].second);

    standin::RegistryValue value;
    ASSERT_TRUE(standin::GetRegistryValue(kRecordKey, dir + L"app.ini", value));
    EXPECT_EQ(standin::RegistryValueNames(kRecordKey).size(), 5u);
    // Each entry ends with where its file led: here, where its path says.
    EXPECT_EQ(RecordData(dir + L"app.ini"), dir + L"app.ini.back|1|>" + dir + L"app.ini");
    EXPECT_EQ(RecordData(dir + L"web.config"), dir + L"web.config.back|>" + dir + L"web.config");
    // A created file's entry keeps which file the update made.
    EXPECT_EQ(RecordData(dir + L"sub\\new.txt"),
              L"*|#" + CreatedAsOf(dir + L"sub\\new.txt") + L"|>" + dir + L"sub\\new.txt");
    EXPECT_EQ(standin::OpenFileHandleCount(), 0);
    EXPECT_EQ(standin::OpenFindHandleCount(), 0);
    EXPECT_EQ(standin::OpenRegistryHandles(), 0);
    EXPECT_EQ(standin::OpenHandleCount(), 0u);
}

TEST_F(ProductFixture, RollbackPutsEveryFileBackByteForByte) {
    ASSERT_EQ(Config(data), 0u);
    EXPECT_EQ(RunAs(standin::ScriptActionKind::Rollback, data), 0u);

    ExpectFilesAsBefore();
    EXPECT_TRUE(BackFilesIn(dir).empty());
    EXPECT_TRUE(BackFilesIn(dir + L"sub\\deep\\").empty());
    EXPECT_FALSE(standin::RegistryKeyExists(L"Software\\Velmora"));
    EXPECT_TRUE(standin::RegistryKeyExists(L"Software"));
}

TEST_F(ProductFixture, CommitDropsTheBackupsExceptKeptOnesAndTheRecord) {
    ASSERT_EQ(Config(data), 0u);
    EXPECT_EQ(RunAs(standin::ScriptActionKind::Commit, data), 0u);

    EXPECT_EQ(BackFilesIn(dir), std::vector<std::wstring>{L"app.ini.back"});
    EXPECT_TRUE(BackFilesIn(dir + L"sub\\deep\\").empty());
    EXPECT_TRUE(FileExists(dir + L"sub\\new.txt"));
    EXPECT_EQ(ReadBytes(dir + L"app.ini"),
              std::string("[Server]\r\nName=caf\xE9\r\nPort=8080\r\n"));
    EXPECT_FALSE(standin::RegistryKeyExists(L"Software\\Velmora"));
}

TEST_F(ProductFixture, RollbackDisabledCommitsAtTheEndOfASuccessfulPass) {
    const std::wstring disabled =
        ActionData({{L"Ini", L"*.ini", L"", dir, SetOption::ApplyOnInstall}},
                   {{L"Ini", L"Port=80", L"Port=81", 0, 1, 0}}, L"1");
    ASSERT_EQ(Config(disabled), 0u);
    EXPECT_EQ(ReadBytes(dir + L"app.ini"), std::string("[Server]\r\nName=caf\xE9\r\nPort=81\r\n"));
    EXPECT_TRUE(BackFilesIn(dir).empty());
    EXPECT_FALSE(standin::RegistryKeyExists(kRecordKey));
}

TEST_F(ProductFixture, RollbackDisabledKeepsBackupsAndRecordWhenThePassFails) {
    const std::wstring failing = ActionData(
        {{L"Ini", L"*.ini", L"", dir, SetOption::ApplyOnInstall | SetOption::StopOnError},
         {L"Bad", L"*.config", L"", dir, SetOption::ApplyOnInstall | SetOption::StopOnError}},
        {{L"Ini", L"Port=80", L"Port=81", 0, 1, 0},
         {L"Bad", L"(", L"x", RuleOption::RegularExpression, 1, 0}},
        L"1");
    EXPECT_EQ(Config(failing), 1603u);
    // The sets run in the model's own order: whichever ran first, what it
    // changed stays recorded for the installer's rollback.
    if (ReadBytes(dir + L"app.ini") != files[0].second) {
        EXPECT_TRUE(FileExists(dir + L"app.ini.back"));
        EXPECT_TRUE(standin::RegistryKeyExists(kRecordKey));
    }
    EXPECT_EQ(RunAs(standin::ScriptActionKind::Rollback, failing), 0u);
    ExpectFilesAsBefore();
    EXPECT_TRUE(BackFilesIn(dir).empty());
}

// --- One failing file -------------------------------------------------------

struct FailureCase {
    const char* name;
    std::int32_t setOptions;
    const wchar_t* fileName;
    const wchar_t* find;
    std::int32_t ruleOptions;
    const char* failCall;  // a platform call made to fail, or null
    bool holdOpen;         // another process holds the file open
    int expectedError;
    bool othersGoOn;  // b.txt, which the set also names, is updated
    // A platform call made to raise std::bad_alloc, as if memory ran out.
    const char* throwCall = nullptr;
    // Bytes WriteFile may still write (a full disk); negative: no limit.
    long long diskSpace = -1;
    // Which call of failCall fails: the backup's copy writes before the file.
    int failNth = 1;
    // The files hold a letter beyond ASCII, which only the system decodes.
    bool beyondAscii = false;
    // The replacement; one beyond ASCII is encoded by the system.
    const wchar_t* replace = L"omega";
};

class FailingFile : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailingFile, IsReportedWithItsPathAndLeftOrPutBackAsItWas) {
    const FailureCase& c = GetParam();
    const std::wstring dir = NewTestDirectory();
    // Runs of ASCII are decoded without the system: a case that fails the
    // decoding gives both files a letter beyond it.
    const std::string before = c.beyondAscii ? "alpha b\xE9ta gamma" : "alpha beta gamma";
    WriteBytes(dir + L"a.txt", before);
    WriteBytes(dir + L"b.txt", c.beyondAscii ? "alpha ag\xE9in" : "alpha again");
    // A creating set names one file; wildcards in that name are refused.
    const bool creates = (c.ruleOptions & RuleOption::CreateIfMissing) != 0;
    const std::wstring data = ActionData({{L"S", c.fileName, L"", dir, c.setOptions}},
                                         {{L"S", c.find, c.replace, c.ruleOptions, 1, 0}});
    if (c.holdOpen) {
        ASSERT_TRUE(standin::HoldFileOpen(dir + L"a.txt"));
    }
    if (c.failCall != nullptr) standin::FailCall(c.failCall, c.failNth);
    if (c.throwCall != nullptr) standin::ThrowOnCall(c.throwCall);
    if (c.diskSpace >= 0) standin::LimitDiskSpace(static_cast<std::uint64_t>(c.diskSpace));

    MSIHANDLE session = 0;
    const UINT result = Config(data, &session);
    standin::ReleaseFile(dir + L"a.txt");

    const bool stops = (c.setOptions & SetOption::StopOnError) != 0;
    EXPECT_EQ(result, stops ? 1603u : 0u) << "case: " << c.name;
    const std::wstring failedPath = creates ? dir + c.fileName : dir + L"a.txt";
    ASSERT_FALSE(ErrorsOf(session).empty()) << "case: " << c.name;
    EXPECT_EQ(ErrorsOf(session).front(), std::to_wstring(c.expectedError) + L" " + failedPath)
        << "case: " << c.name;
    if (stops) {
        // The installer's rollback restores what the failed action recorded.
        EXPECT_EQ(RunAs(standin::ScriptActionKind::Rollback, data), 0u) << "case: " << c.name;
    }
    EXPECT_EQ(ReadBytes(dir + L"a.txt"), before) << "case: " << c.name;
    EXPECT_FALSE(FileExists(dir + L"a.txt.back")) << "case: " << c.name;
    if (c.othersGoOn) {
        // Without StopOnError the pass goes on with the next file.
        EXPECT_EQ(ReadBytes(dir + L"b.txt"), "omega again") << "case: " << c.name;
        EXPECT_EQ(BackFilesIn(dir), std::vector<std::wstring>{L"b.txt.back"}) << "case: " << c.name;
    } else {
        EXPECT_TRUE(BackFilesIn(dir).empty()) << "case: " << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingFile,
    ::testing::Values(
        FailureCase{"invalid regex", SetOption::ApplyOnInstall, L"a.txt", L"alpha(",
                    RuleOption::RegularExpression, nullptr, false, 4159, false},
        FailureCase{"invalid regex, stop", SetOption::ApplyOnInstall | SetOption::StopOnError,
                    L"*.txt", L"alpha(", RuleOption::RegularExpression, nullptr, false, 4159,
                    false},
        FailureCase{"held open elsewhere", SetOption::ApplyOnInstall, L"*.txt", L"alpha", 0,
                    nullptr, true, 4112, true},
        FailureCase{"write fails after backup", SetOption::ApplyOnInstall, L"*.txt", L"alpha", 0,
                    "WriteFile", false, 4116, true, nullptr, -1, 2},
        FailureCase{"write fails after backup, stop",
                    SetOption::ApplyOnInstall | SetOption::StopOnError, L"*.txt", L"alpha", 0,
                    "WriteFile", false, 4116, false, nullptr, -1, 2},
        FailureCase{"backup cannot be made", SetOption::ApplyOnInstall, L"*.txt", L"alpha", 0,
                    "WriteFile", false, 4116, true},
        FailureCase{"record cannot be written", SetOption::ApplyOnInstall, L"*.txt", L"alpha", 0,
                    "RegSetValueExW", false, 4116, true},
        FailureCase{"wildcard name of a creating set", SetOption::ApplyOnInstall, L"n*.txt",
                    L"text", RuleOption::CreateIfMissing, nullptr, false, 4158, false},
        FailureCase{"device name of a creating set", SetOption::ApplyOnInstall, L"nul.txt", L"text",
                    RuleOption::CreateIfMissing, nullptr, false, 4158, false},
        // The disk holds the backup of a.txt (16 bytes) and 5 more, and
        // every "a" becomes "omega": the text grows past them, WriteFile
        // succeeds with fewer bytes written than asked, then the disk is full
        // for b.txt's backup. The backup goes back over the file's own
        // bytes, which takes no space.
        FailureCase{"write runs short on a full disk", SetOption::ApplyOnInstall, L"*.txt", L"a", 0,
                    nullptr, false, 4116, false, nullptr, 21},
        FailureCase{"write runs short on a full disk, stop",
                    SetOption::ApplyOnInstall | SetOption::StopOnError, L"*.txt", L"a", 0, nullptr,
                    false, 4116, false, nullptr, 21},
        // A file too large for the memory of its text or of its bytes: it
        // is told as too large (4142), not as unreadable.
        FailureCase{"no memory to decode the text", SetOption::ApplyOnInstall, L"*.txt", L"alpha",
                    0, nullptr, false, 4142, false, "MultiByteToWideChar", -1, 1, true},
        FailureCase{"no memory to decode the text, stop",
                    SetOption::ApplyOnInstall | SetOption::StopOnError, L"*.txt", L"alpha", 0,
                    nullptr, false, 4142, false, "MultiByteToWideChar", -1, 1, true},
        FailureCase{"no memory to encode the new text", SetOption::ApplyOnInstall, L"*.txt",
                    L"alpha", 0, nullptr, false, 4116, false, "WideCharToMultiByte", -1, 1, false,
                    L"om\u00e9ga"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

// Decoding and encoding again must give the bytes on disk back; where it
// would not, a changed file would be altered in places no rule touched.
TEST(DeferredConfig, FileThatWouldNotComeBackByteForByteIsReportedAndLeftAlone) {
    const std::wstring dir = NewTestDirectory();
    // UTF-8 by its first 256 bytes, with an invalid byte after them.
    const std::string utf8 = "\xC3\xA9" + std::string(300, 'x') + " key \xFF end";
    const std::string oddUtf16("\xFF\xFEk\0e\0y\0!", 9);
    WriteBytes(dir + L"late-invalid.txt", utf8);
    WriteBytes(dir + L"odd.txt", oddUtf16);
    MSIHANDLE session = 0;
    EXPECT_EQ(Config(ActionData({{L"S", L"*.txt", L"", dir, SetOption::ApplyOnInstall}},
                                {{L"S", L"key", L"KEY", RuleOption::MatchCase, 1, 0}}),
                     &session),
              0u);
    EXPECT_EQ(ReadBytes(dir + L"late-invalid.txt"), utf8);
    EXPECT_EQ(ReadBytes(dir + L"odd.txt"), oddUtf16);
    auto errors = ErrorsOf(session);
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(errors, (std::vector<std::wstring>{L"4112 " + dir + L"late-invalid.txt",
                                                 L"4112 " + dir + L"odd.txt"}));
    EXPECT_TRUE(BackFilesIn(dir).empty());
}

TEST(DeferredConfig, FileNoRuleChangesIsNotBackedUpRecordedOrWritten) {
    const std::wstring dir = NewTestDirectory();
    WriteBytes(dir + L"a.txt", "nothing to see");
    standin::ClearCallLog();
    EXPECT_EQ(Config(ActionData({{L"S", L"a.txt", L"", dir, SetOption::ApplyOnInstall}},
                                {{L"S", L"absent", L"x", 0, 1, 0}})),
              0u);
    EXPECT_TRUE(BackFilesIn(dir).empty());
    EXPECT_TRUE(standin::CallsOf("WriteFile").empty());
    EXPECT_FALSE(standin::RegistryKeyExists(kRecordKey));
    // One read gives the text. Every open, the read's and those that look
    // for links, asks for the final path of what it opened, and none does
    // anything else.
    EXPECT_EQ(standin::CallsOf("CreateFileW").size(),
              standin::CallsOf("GetFinalPathNameByHandleW").size());
    EXPECT_EQ(standin::CallsOf("ReadFile").size(), 1u);
}

// Whether a file exists is decided once, by the open that reads it, and
// only "not found" makes it missing: a failed look-up must never turn an
// existing file into one the update creates (written over without a backup,
// recorded as created, deleted by rollback).
TEST(DeferredConfig, AFailedLookUpIsNotAMissingFile) {
    const struct {
        const char* name;
        const char* failCall;  // with ":" the word is the path of a.txt
        int failNth;
        int failCount;
        const char* content;    // a.txt after the update
        const wchar_t* record;  // its record entry, after the directory
        const wchar_t* error;   // the error reported, or empty
    } cases[] = {
        {"every find call fails", "FindFirstFileW", 1, -1, "old+new", L"a.txt.back", L""},
        // The opens of a.txt that read it: for writing, then for reading only
        // (with the right to set its attributes, then without).
        {"the open fails", "CreateFileW:", 1, 3, "old", nullptr, L"4112"},
    };
    for (const auto& c : cases) {
        standin::ResetAll();
        const std::wstring dir = NewTestDirectory();
        WriteBytes(dir + L"a.txt", "old");
        // Creates a.txt when it is missing, appends to it when it is there.
        const std::wstring data = ActionData(
            {{L"S", L"a.txt", L"", dir, SetOption::ApplyOnInstall}},
            {{L"S", L"+new", L"", RuleOption::CreateIfMissing | RuleOption::AppendText, 1, 0}});
        const std::string failCall = c.failCall;
        standin::FailCall(failCall.back() == ':' ? failCall + Narrow(dir + L"a.txt") : failCall,
                          c.failNth, c.failCount);
        MSIHANDLE session = 0;
        EXPECT_EQ(Config(data, &session), 0u) << "case: " << c.name;
        EXPECT_EQ(ReadBytes(dir + L"a.txt"), c.content) << "case: " << c.name;
        EXPECT_EQ(RecordData(dir + L"a.txt"),
                  c.record ? dir + c.record + L"|>" + dir + L"a.txt" : L"(none)")
            << "case: " << c.name;
        const std::wstring error = *c.error ? c.error + std::wstring(L" ") + dir + L"a.txt" : L"";
        const auto errors = ErrorsOf(session);
        EXPECT_EQ(errors.empty() ? L"" : errors.front(), error) << "case: " << c.name;
        EXPECT_EQ(RunAs(standin::ScriptActionKind::Rollback, data), 0u) << "case: " << c.name;
        EXPECT_EQ(ReadBytes(dir + L"a.txt"), "old") << "case: " << c.name;
    }
}

// A file to create in a folder that does not exist is reported as such
// (4140, not a failed write); the folder is not made, nothing is recorded for
// the file, and the sets after it still run unless the set stops on error.
TEST(DeferredConfig, AFileToCreateInAMissingFolderIsReportedAsSuch) {
    for (const std::int32_t stop : {0, static_cast<std::int32_t>(SetOption::StopOnError)}) {
        standin::ResetAll();
        const std::wstring dir = NewTestDirectory();
        WriteBytes(dir + L"a.txt", "old");
        MSIHANDLE session = 0;
        const UINT result = Config(
            ActionData({{L"New", L"new.txt", L"", dir + L"nodir", SetOption::ApplyOnInstall | stop},
                        {L"Old", L"a.txt", L"", dir, SetOption::ApplyOnInstall}},
                       {{L"New", L"created", L"", RuleOption::CreateIfMissing, 1, 0},
                        {L"Old", L"old", L"new", 0, 1, 0}}),
            &session);
        EXPECT_EQ(result, stop != 0 ? 1603u : 0u) << "options " << stop;
        EXPECT_EQ(ErrorsOf(session),
                  (std::vector<std::wstring>{L"4140 " + dir + L"nodir\\new.txt"}))
            << "options " << stop;
        EXPECT_FALSE(DirectoryExists(dir + L"nodir")) << "options " << stop;
        EXPECT_EQ(RecordData(dir + L"nodir\\new.txt"), L"(none)") << "options " << stop;
        EXPECT_EQ(ReadBytes(dir + L"a.txt"), stop != 0 ? "old" : "new") << "options " << stop;
    }
}

// Sets run in the order of the data, whatever their keys: a later set sees
// what an earlier one created or changed. Each case is run with its sets in
// the written order and reversed, which must give the other outcome.
TEST(DeferredConfig, SetsRunInTheOrderTheDataListsThem) {
    struct Case {
        const char* name;
        std::vector<SetRow> sets;
        std::vector<RuleRow> rules;
        std::string before;  // new.txt before the pass; empty: missing
        std::string inOrder;
        std::string reversed;
    };
    const std::wstring dir = NewTestDirectory();
    const std::int32_t kOn = SetOption::ApplyOnInstall;
    const Case cases[] = {
        {"a set changes what the one before it created",
         {{L"Zeta", L"new.txt", L"", dir, kOn}, {L"Alpha", L"new.txt", L"", dir, kOn}},
         {{L"Zeta", L"port=80", L"", RuleOption::CreateIfMissing, 1, 0},
          {L"Alpha", L"80", L"8080", 0, 1, 0}},
         "",
         "port=8080",
         "port=80"},
        {"appends land in the order of their sets",
         {{L"M", L"new.txt", L"", dir, kOn},
          {L"B", L"new.txt", L"", dir, kOn},
          {L"Y", L"new.txt", L"", dir, kOn},
          {L"A", L"new.txt", L"", dir, kOn}},
         {{L"A", L"4", L"", RuleOption::AppendText, 1, 0},
          {L"B", L"2", L"", RuleOption::AppendText, 1, 0},
          {L"M", L"1", L"", RuleOption::AppendText, 1, 0},
          {L"Y", L"3", L"", RuleOption::AppendText, 1, 0}},
         "0",
         "01234",
         "04321"},
    };
    for (const Case& c : cases) {
        for (const bool reverse : {false, true}) {
            std::vector<SetRow> sets = c.sets;
            if (reverse) std::reverse(sets.begin(), sets.end());
            RemoveFile(dir + L"new.txt");
            if (!c.before.empty()) WriteBytes(dir + L"new.txt", c.before);
            MSIHANDLE session = 0;
            ASSERT_EQ(Config(ActionData(sets, c.rules), &session), 0u) << "case: " << c.name;
            EXPECT_TRUE(ErrorsOf(session).empty()) << "case: " << c.name;
            EXPECT_EQ(ReadBytes(dir + L"new.txt"), reverse ? c.reversed : c.inOrder)
                << "case: " << c.name << (reverse ? ", reversed" : "");
            ASSERT_EQ(RunAs(standin::ScriptActionKind::Commit, ActionData(sets, c.rules)), 0u);
        }
    }
}

// --- Orderly ends -------------------------------------------------------------

TEST(DeferredActions, EmptyOrShortDataEndsInOrder) {
    for (const std::wstring& data : {std::wstring(), std::wstring(L"ProductCode\1") + kProduct}) {
        for (const auto kind :
             {standin::ScriptActionKind::Deferred, standin::ScriptActionKind::Rollback,
              standin::ScriptActionKind::Commit}) {
            EXPECT_EQ(RunAs(kind, data), 0u) << "data: " << Narrow(data);
        }
    }
}

TEST(DeferredActions, WithoutAProductCodeNothingIsChangedOrRemoved) {
    const std::wstring dir = NewTestDirectory();
    WriteBytes(dir + L"a.txt", "alpha");
    // Another product's record must survive an action that names none.
    standin::SetRegistryText(BackupRecordKey(L"{other}"), L"C:\\x.txt", 1 /* REG_SZ */,
                             L"C:\\x.txt.back");
    const std::wstring data = ActionData({{L"S", L"a.txt", L"", dir, SetOption::ApplyOnInstall}},
                                         {{L"S", L"alpha", L"beta", 0, 1, 0}}, L"", L"");
    EXPECT_EQ(Config(data), 1603u);
    EXPECT_EQ(ReadBytes(dir + L"a.txt"), "alpha");
    EXPECT_EQ(RunAs(standin::ScriptActionKind::Rollback, data), 0u);
    EXPECT_EQ(RunAs(standin::ScriptActionKind::Commit, data), 0u);
    EXPECT_TRUE(standin::RegistryKeyExists(BackupRecordKey(L"{other}")));
}

TEST(DeferredActions, RollbackAndCommitWithoutARecordReturnZero) {
    const std::wstring data = ActionData({}, {});
    EXPECT_EQ(RunAs(standin::ScriptActionKind::Rollback, data), 0u);
    EXPECT_EQ(RunAs(standin::ScriptActionKind::Commit, data), 0u);
    EXPECT_EQ(Config(data), 0u);
}

// --- Redirection ----------------------------------------------------------------

TEST(DeferredActions, RedirectionIsOffWhileFilesAreTouchedAndOnAfterwards) {
    const std::wstring dir = NewTestDirectory();
    WriteBytes(dir + L"a.txt", "alpha");
    standin::ClearCallLog();
    ASSERT_EQ(Config(ActionData({{L"S", L"a.txt", L"", dir, SetOption::ApplyOnInstall}},
                                {{L"S", L"alpha", L"beta", 0, 1, 0}})),
              0u);
    EXPECT_TRUE(standin::RedirectionOn());
    const auto& log = standin::CallLog();
    const auto at = [&](const std::string& name, bool last) {
        std::ptrdiff_t found = -1;
        for (std::size_t i = 0; i < log.size(); ++i) {
            if (log[i].compare(0, name.size(), name) == 0) {
                found = static_cast<std::ptrdiff_t>(i);
                if (!last) break;
            }
        }
        return found;
    };
    const auto off = at("Wow64DisableWow64FsRedirection", false);
    const auto on = at("Wow64RevertWow64FsRedirection", true);
    ASSERT_GE(off, 0);
    EXPECT_LT(off, at("MsiGetPropertyW", false));
    EXPECT_LT(off, at("CreateFileW", false));
    EXPECT_GT(on, at("CreateFileW", true));
    EXPECT_GT(on, at("RegSetValueExW", true));
}

TEST(DeferredActions, RedirectionIsSwitchedBackOnWhenReadingTheDataThrows) {
    standin::ThrowOnCall("MsiGetPropertyW");
    for (const auto kind :
         {standin::ScriptActionKind::Deferred, standin::ScriptActionKind::Rollback,
          standin::ScriptActionKind::Commit}) {
        const UINT result = RunAs(kind, ActionData({}, {}));
        EXPECT_EQ(result, kind == standin::ScriptActionKind::Deferred ? 1603u : 0u);
        EXPECT_TRUE(standin::RedirectionOn());
    }
}

}  // namespace
