// A whole update and its rollback over a sandbox: files of any bytes in a
// small tree, file sets and rules of any options, run as the installer runs
// the deferred actions. Directories point into the tree (or just past it),
// masks and patterns are drawn from the few characters that matter, so short
// inputs reach recursion, exclusion, created and appended files and
// regular expressions. Promise: after the rollback every file holds exactly
// its bytes from before, nothing was added or left (no backup), the product's
// record is gone and no handle stays open; whatever the update did or failed
// to do.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzSandbox.h"

#include "actiondata/ActionDataFormat.h"
#include "actions/DeferredActions.h"
#include "backup/BackupStore.h"
#include "standin/FilesControl.h"
#include "standin/MsiControl.h"
#include "standin/RegistryControl.h"
#include "support/ActionDataText.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace morvane::fuzz {
namespace {

const wchar_t* const kProduct = L"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";

const char* const kFileNames[] = {"box/a.ini",     "box/b.txt", "box/sub/c.ini",
                                  "box/sub/d.txt", "box/e",     "box/a.ini.back"};
const char* const kMarks[] = {"", "\xFF\xFE", "\xEF\xBB\xBF", "\xFE\xFF"};
const wchar_t* const kSetKeys[] = {L"S1", L"S2", L"S3"};
const wchar_t* const kMasks[] = {L"*.ini", L"*.txt", L"*", L"a.ini", L"new.txt", L"*.back"};
const wchar_t* const kDirectories[] = {L"C:\\box",      L"C:\\box\\",        L"C:\\box\\sub",
                                       L"c:\\BOX\\SUB", L"C:\\box\\..\\box", L"C:/box",
                                       L"C:\\box\\none"};
const std::wstring kMaskAlphabet = L"*?.abceintx";
const std::wstring kTextAlphabet = L"ab=\n.*()[]+\\$1";

std::wstring Pick(FuzzInput& input, const wchar_t* const* choices, std::size_t count,
                  const std::wstring& alphabet) {
    const std::size_t pick = input.Below(count + 1);
    return pick < count ? std::wstring(choices[pick]) : input.Text(6, alphabet);
}

void WriteFiles(FuzzInput& input) {
    const std::size_t files = input.Below(5);
    for (std::size_t i = 0; i < files; ++i) {
        const char* name = kFileNames[input.Below(std::size(kFileNames))];
        const std::string mark = kMarks[input.Below(std::size(kMarks))];
        WriteSandboxFile(name, mark + input.Bytes(48));
    }
}

std::vector<test::SetRow> SetRows(FuzzInput& input) {
    std::vector<test::SetRow> rows;
    const std::size_t sets = 1 + input.Below(3);
    for (std::size_t i = 0; i < sets; ++i) {
        test::SetRow row;
        row.key = kSetKeys[input.Below(std::size(kSetKeys))];
        row.fileName = Pick(input, kMasks, std::size(kMasks), kMaskAlphabet);
        row.excluded = input.Below(2) == 0 ? L"" : input.Text(6, kMaskAlphabet);
        row.directory = Pick(input, kDirectories, std::size(kDirectories), L"\\.box");
        row.options = input.Byte() & 0x1F;
        rows.push_back(row);
    }
    return rows;
}

std::vector<test::RuleRow> RuleRows(FuzzInput& input) {
    std::vector<test::RuleRow> rows;
    const std::size_t rules = input.Below(6);
    for (std::size_t i = 0; i < rules; ++i) {
        test::RuleRow row;
        row.set = kSetKeys[input.Below(std::size(kSetKeys))];
        row.find = input.Text(8, kTextAlphabet);
        row.replace = input.Text(8, kTextAlphabet);
        row.options = input.Byte();
        row.order = static_cast<int>(input.Below(4));
        row.fileEncoding = static_cast<int>(input.Below(4));
        rows.push_back(row);
    }
    return rows;
}

std::wstring ActionData(FuzzInput& input) {
    const std::vector<test::SetRow> sets = SetRows(input);
    return test::ActionDataText(sets, RuleRows(input), kProduct);
}

std::string Printable(const std::wstring& text) {
    std::string out;
    for (const wchar_t c : text) {
        if (c == kFieldSeparator) {
            out += " | ";
        } else if (c == kRowSeparator || c == kSectionSeparator) {
            out += "\n  ";
        } else {
            out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
        }
    }
    return out;
}

// Says what the input did when the promise broke: the data, and each file
// that differs from before.
void DescribeDifference(const std::wstring& actionData,
                        const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after) {
    std::fprintf(stderr, "action data:\n  %s\n", Printable(actionData).c_str());
    for (const auto& [name, bytes] : after) {
        const auto it = before.find(name);
        if (it == before.end()) {
            std::fprintf(stderr, "added: %s (%zu bytes)\n", name.c_str(), bytes.size());
        } else if (it->second != bytes) {
            std::fprintf(stderr, "changed: %s (%zu bytes, was %zu)\n", name.c_str(), bytes.size(),
                         it->second.size());
        }
    }
    for (const auto& [name, bytes] : before) {
        if (after.count(name) == 0) std::fprintf(stderr, "gone: %s\n", name.c_str());
    }
}

void RunScriptAction(const std::wstring& data, standin::ScriptActionKind kind,
                     UINT(__stdcall* action)(MSIHANDLE)) {
    const MSIHANDLE session = standin::CreateSession();
    standin::RunAsScriptAction(session, data, kind);
    action(session);
    MsiCloseHandle(session);
}

}  // namespace
}  // namespace morvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace morvane;
    using namespace morvane::fuzz;
    ResetSandbox();
    FuzzInput input(data, size);
    WriteFiles(input);
    const std::wstring actionData = ActionData(input);
    const auto before = SandboxFiles();

    RunScriptAction(actionData, standin::ScriptActionKind::Deferred, OnMorvaneConfig);
    RunScriptAction(actionData, standin::ScriptActionKind::Rollback, OnMorvaneRollback);

    const auto after = SandboxFiles();
    if (after != before) DescribeDifference(actionData, before, after);
    Require(after == before, "rollback gives back every byte and leaves nothing");
    Require(standin::RegistrySubkeyNames(kBackupStoreBasePath).empty(), "no record is left");
    Require(standin::OpenFileHandleCount() == 0 && standin::OpenFindHandleCount() == 0,
            "no file or find handle stays open");
    Require(standin::OpenRegistryHandles() == 0, "no registry key stays open");
    Require(standin::OpenHandleCount() == 0, "no installer handle stays open");
    return 0;
}
