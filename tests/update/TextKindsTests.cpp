// What the pass does with files that are not plain text in their own
// encoding: binaries are left alone without failing, a new text the ANSI
// code page cannot hold leaves the file as it was (4122), and an ASCII file
// that says it is UTF-8 is written as UTF-8 once it holds more than ASCII.
#include <gtest/gtest.h>

#include <string>

#include "support/RecordingTarget.h"
#include "support/TestSets.h"
#include "support/TestFiles.h"
#include "update/UpdatePass.h"

namespace morvane {
namespace {

using test::AddContent;
using test::AddReplace;
using test::AddSet;
using test::FileExists;
using test::NewTestDirectory;
using test::ReadBytes;
using test::RecordingTarget;
using test::WriteBytes;

const wchar_t kProduct[] = L"{7E1D6C0A-3B52-4F0E-9A51-TEXTKINDS000}";
constexpr std::int32_t kStopOnError = 16;

const FileEntry* EntryOf(TxtManager& manager, const std::wstring& set, const std::wstring& path) {
    for (const FileEntry& entry : manager.FileSets.Find(set)->Files) {
        if (entry.Path == path) return &entry;
    }
    return nullptr;
}

// A "*" set over a folder of programs: with StopOnError the installation
// still succeeds; the programs keep their bytes and get no backup, the text
// files (UTF-16 ones with their NUL bytes included) are changed.
TEST(TextKinds, BinariesAreLeftAloneWithoutFailing) {
    const std::wstring dir = NewTestDirectory();
    const std::string program("MZ\x90\0\x03\0\0\0Wine\0Wine", 16);
    const std::string utf16("\xFF\xFEW\0i\0n\0e\0", 10);
    WriteBytes(dir + L"app.exe", program);
    WriteBytes(dir + L"lib.dll", program);
    WriteBytes(dir + L"notes.txt", "Wine\r\n");
    WriteBytes(dir + L"wide.txt", utf16);
    TxtManager manager;
    manager.ProductCode = kProduct;
    FileSet& all = AddSet(manager, L"All", dir, L"*", 1 | kStopOnError);
    AddReplace(manager, all, 1, 0, L"Wine", L"WINE");

    RecordingTarget target(kProduct);
    ASSERT_EQ(UpdatePass(manager, target, target).Run(), 0u);
    EXPECT_TRUE(target.failures.empty());
    for (const wchar_t* name : {L"app.exe", L"lib.dll"}) {
        const std::wstring path = dir + name;
        EXPECT_EQ(ReadBytes(path), program) << test::Narrow(name);
        EXPECT_EQ(target.files[path].outcome, FileOutcome::NotText) << test::Narrow(name);
        ASSERT_NE(EntryOf(manager, L"All", path), nullptr);
        EXPECT_TRUE(EntryOf(manager, L"All", path)->BackupPath.empty()) << test::Narrow(name);
    }
    EXPECT_EQ(ReadBytes(dir + L"notes.txt"), "WINE\r\n");
    EXPECT_EQ(ReadBytes(dir + L"wide.txt"), std::string("\xFF\xFEW\0I\0N\0E\0", 10));
    EXPECT_EQ(target.sets[L"All"].notText, 2u);
    EXPECT_EQ(target.sets[L"All"].changed, 2u);
}

// A new text with a character the ANSI code page cannot hold as itself fails
// the file with 4122 before its backup: the file keeps its bytes. What 1252
// holds is written; a created file is not created.
TEST(TextKinds, AnAnsiFileThatCannotHoldItsNewTextIsLeftAsItWas) {
    ASSERT_EQ(GetACP(), 1252u) << "under Wine run with LANG=C.UTF-8";
    const std::wstring dir = NewTestDirectory();
    const struct {
        const wchar_t* file;
        const wchar_t* replacement;
        std::string after;  // empty: refused
    } cases[] = {
        {L"cyrillic.ini", L"\x416\x443\x43A", ""},
        {L"bestfit.ini", L"\x100", ""},
        {L"latin.ini", L"caf\xE9 \x20AC", "k=caf\xE9 \x80\r\n"},
    };
    TxtManager manager;
    manager.ProductCode = kProduct;
    for (const auto& c : cases) {
        WriteBytes(dir + c.file, "k=old\r\n");
        FileSet& set = AddSet(manager, c.file, dir, c.file);
        AddReplace(manager, set, 1, 0, L"old", c.replacement);
    }
    FileSet& made = AddSet(manager, L"Made", dir, L"made.ini");
    AddContent(manager, made, 1, RuleOption::CreateIfMissing, L"\x416", 0);

    RecordingTarget target(kProduct);
    ASSERT_EQ(UpdatePass(manager, target, target).Run(), 0u);
    for (const auto& c : cases) {
        const std::wstring path = dir + c.file;
        EXPECT_EQ(ReadBytes(path), c.after.empty() ? "k=old\r\n" : c.after) << test::Narrow(c.file);
        EXPECT_EQ(target.files[path].outcome,
                  c.after.empty() ? FileOutcome::Failed : FileOutcome::Changed)
            << test::Narrow(c.file);
    }
    EXPECT_FALSE(FileExists(dir + L"made.ini"));
    ASSERT_EQ(target.failures.size(), 3u);
    for (const Exception& failure : target.failures) EXPECT_EQ(failure.ErrorNumber, 4122);
    EXPECT_EQ(ArgumentTexts(target.failures[0].Arguments)[0], dir + L"cyrillic.ini");
    // The file, its set and the rule that put in what the code page lacks.
    EXPECT_EQ(ArgumentTexts(target.failures[0].Arguments),
              (std::vector<std::wstring>{dir + L"cyrillic.ini", L"cyrillic.ini", L"1"}));
    // A created file's text comes from no replace rule: no rule is named.
    EXPECT_EQ(ArgumentTexts(target.failures[2].Arguments).size(), 2u);
    for (const wchar_t* name : {L"cyrillic.ini", L"bestfit.ini"}) {
        EXPECT_TRUE(EntryOf(manager, name, dir + name)->BackupPath.empty()) << test::Narrow(name);
    }
}

// An ASCII file that says it is UTF-8 gets UTF-8 without a mark when its new
// text holds more than ASCII, also where 1252 could not hold it; every other
// ASCII file stays ANSI.
TEST(TextKinds, AnAsciiFileThatSaysItIsUtf8IsWrittenAsUtf8) {
    const std::wstring dir = NewTestDirectory();
    const struct {
        const wchar_t* file;
        std::string before;
        const wchar_t* replacement;
        std::string after;
        TextEncoding encoding;
    } cases[] = {
        {L"app.config", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<a v=\"old\"/>",
         L"Caf\xE9 \x20AC",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<a v=\"Caf\xC3\xA9 \xE2\x82\xAC\"/>",
         TextEncoding::Utf8},
        {L"bare.xml", "  <?xml version='1.0'?><a v=\"old\"/>", L"\x416",
         "  <?xml version='1.0'?><a v=\"\xD0\x96\"/>", TextEncoding::Utf8},
        {L"data.json", "{\"v\": \"old\"}", L"\xE9", "{\"v\": \"\xC3\xA9\"}", TextEncoding::Utf8},
        {L"ascii.json", "{\"v\": \"old\"}", L"new", "{\"v\": \"new\"}", TextEncoding::Ansi},
        {L"latin.xml", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a v=\"old\"/>", L"\xE9",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a v=\"\xE9\"/>", TextEncoding::Ansi},
        {L"plain.ini", "v=old", L"\xE9", "v=\xE9", TextEncoding::Ansi},
    };
    TxtManager manager;
    manager.ProductCode = kProduct;
    for (const auto& c : cases) {
        WriteBytes(dir + c.file, c.before);
        FileSet& set = AddSet(manager, c.file, dir, c.file);
        AddReplace(manager, set, 1, 0, L"old", c.replacement);
    }
    RecordingTarget target(kProduct);
    ASSERT_EQ(UpdatePass(manager, target, target).Run(), 0u);
    EXPECT_TRUE(target.failures.empty());
    for (const auto& c : cases) {
        const std::wstring path = dir + c.file;
        EXPECT_EQ(ReadBytes(path), c.after) << test::Narrow(c.file);
        EXPECT_EQ(target.files[path].encoding, c.encoding) << test::Narrow(c.file);
    }
}

}  // namespace
}  // namespace morvane
