// Failures of single system calls, which only the stand-in can produce, and
// the test controls for files held by another process or read-only.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "filesystem/Win32Api.h"
#include "standin/Faults.h"
#include "standin/FilesControl.h"
#include "support/TestFiles.h"
#include "textfile/TextFileReader.h"
#include "textfile/TextFileWriter.h"

using morvane::test::NewTestDirectory;
using morvane::test::ReadBytes;
using morvane::test::WriteBytes;

namespace morvane {
namespace {

const std::string kMarked = std::string(
    "\xFF\xFE"
    "A\0B\0",
    6);

// A read opens the file once, sizes it and reads it whole; whichever of those
// calls fails, or raises as if memory ran out, the read fails: the file is
// not taken as missing and the content is left as it was. (ASCII is decoded
// without the system: the file holds a letter beyond it.)
TEST(TextFileStandin, AFailingCallFailsTheReadAndLeavesTheContent) {
    const struct {
        const char* name;
        const char* function;
        bool raises;
        ReadOutcome outcome;
    } cases[] = {
        {"open", "CreateFileW", false, ReadOutcome::Failed},
        {"size", "GetFileInformationByHandleEx", false, ReadOutcome::Failed},
        {"content", "ReadFile", false, ReadOutcome::Failed},
        // No memory for the text: the file is readable, but too large here.
        {"no memory while reading", "ReadFile", true, ReadOutcome::TooLarge},
        {"no memory while decoding", "MultiByteToWideChar", true, ReadOutcome::TooLarge},
    };
    const std::wstring path = NewTestDirectory() + L"a.txt";
    WriteBytes(path,
               "\xEF\xBB\xBFk\xC3\xA9"
               "ep");
    for (const auto& c : cases) {
        standin::ResetAll();
        if (c.raises) {
            standin::ThrowOnCall(c.function);
        } else {
            standin::FailCall(c.function);
        }
        TextFileContent content;
        content.text = L"kept";
        EXPECT_EQ(ReadTextFile(path, content), c.outcome) << "case: " << c.name;
        EXPECT_EQ(content.text, L"kept") << "case: " << c.name;
        EXPECT_EQ(content.encoding, TextEncoding::Ansi) << "case: " << c.name;
        EXPECT_EQ(standin::OpenFileHandleCount(), 0) << "case: " << c.name;
    }
}

// One open; the content is read a piece of 4 MiB at a time, up to the size
// the file had when it was opened (no one else can change it meanwhile).
TEST(TextFileStandin, ReadOpensOnceAndReadsInPieces) {
    const std::wstring path = NewTestDirectory() + L"a.txt";
    const struct {
        const char* name;
        std::string bytes;
        std::size_t reads;
    } cases[] = {
        {"a small file", kMarked, 1},
        {"past one piece", std::string((4u << 20) + 1, 'a'), 2},
    };
    for (const auto& c : cases) {
        standin::ResetAll();
        WriteBytes(path, c.bytes);
        TextFileContent content;
        ASSERT_EQ(ReadTextFile(path, content), ReadOutcome::Read) << "case: " << c.name;
        EXPECT_EQ(standin::CallsOf("CreateFileW").size(), 1u) << "case: " << c.name;
        EXPECT_EQ(standin::CallsOf("ReadFile").size(), c.reads) << "case: " << c.name;
        EXPECT_EQ(standin::CallsOf("CloseHandle").size(), 1u) << "case: " << c.name;
    }
    EXPECT_EQ(ReadBytes(path).size(), (4u << 20) + 1);
}

TEST(TextFileStandin, AFailedConversionIsNotTakenAsEmptyText) {
    const std::wstring path = NewTestDirectory() + L"a.txt";
    WriteBytes(path, "plain \xE9 ansi");
    standin::FailCall("MultiByteToWideChar");
    TextEncoding encoding;
    std::wstring text = L"kept";
    EXPECT_FALSE(ReadTextFile(path, encoding, text));
    EXPECT_EQ(text, L"kept");
}

// The file is written over from its start, not truncated by its open: a
// failed write leaves the bytes written so far over the old ones.
TEST(TextFileStandin, AFailingWriteLeavesWhatWasWrittenOverTheOldBytes) {
    const struct {
        const char* name;
        const char* function;
        int nth;
        std::string left;
    } cases[] = {
        {"mark", "WriteFile", 1, "old"},
        {"payload", "WriteFile", 2, "\xEF\xBB\xBF"},
        {"open", "CreateFileW", 1, "old"},
        // The text is converted before the file is opened, so a failed
        // conversion leaves the file as it was.
        {"conversion", "WideCharToMultiByte", 1, "old"},
    };
    const std::wstring path = NewTestDirectory() + L"a.txt";
    for (const auto& c : cases) {
        standin::ResetAll();
        WriteBytes(path, "old");
        standin::FailCall(c.function, c.nth);
        EXPECT_FALSE(WriteTextFile(path, L"n\u00e9w", TextEncoding::Utf8Bom, false))
            << "case: " << c.name;
        EXPECT_EQ(ReadBytes(path), c.left) << "case: " << c.name;
        EXPECT_EQ(standin::OpenFileHandleCount(), 0) << "case: " << c.name;
    }
}

// Past the first piece of a large text, a failed conversion cuts the file
// short, and the write fails.
TEST(TextFileStandin, AConversionThatFailsPastTheFirstPieceFailsTheWrite) {
    const std::wstring path = NewTestDirectory() + L"a.txt";
    WriteBytes(path, "old");
    // Each piece of letters beyond ASCII takes two calls in the ANSI code
    // page: the size it needs, then the conversion, each checked for a
    // character written as another.
    standin::FailCall("WideCharToMultiByte", 3);
    EXPECT_FALSE(WriteTextFile(path, std::wstring(3u << 20, L'\u00e9'), TextEncoding::Ansi, false));
    EXPECT_EQ(ReadBytes(path), std::string(1u << 20, '\xE9'));
    EXPECT_EQ(standin::OpenFileHandleCount(), 0);
}

// On a full disk WriteFile may succeed having written fewer bytes than
// asked; the writer takes that for the failed write it is.
TEST(TextFileStandin, AWriteThatRunsShortIsAFailedWrite) {
    const struct {
        const char* name;
        std::uint64_t space;
        bool written;
        std::string left;
    } cases[] = {
        // The mark goes over the old bytes, which takes no space.
        {"no space at all", 0, false, "\xEF\xBB\xBF"},
        {"part of the text", 5, false, "\xEF\xBB\xBFnew t"},
        {"one byte short", 7, false, "\xEF\xBB\xBFnew tex"},
        {"just enough", 8, true, "\xEF\xBB\xBFnew text"},
    };
    const std::wstring path = NewTestDirectory() + L"a.txt";
    for (const auto& c : cases) {
        standin::ResetAll();
        WriteBytes(path, "old");
        standin::LimitDiskSpace(c.space);
        EXPECT_EQ(WriteTextFile(path, L"new text", TextEncoding::Utf8Bom, false), c.written)
            << "case: " << c.name;
        EXPECT_EQ(ReadBytes(path), c.left) << "case: " << c.name;
        EXPECT_EQ(standin::OpenFileHandleCount(), 0) << "case: " << c.name;
    }
}

TEST(TextFileStandin, HeldByAnotherProcessOrReadOnly) {
    const std::wstring dir = NewTestDirectory();
    WriteBytes(dir + L"held.txt", kMarked);
    ASSERT_TRUE(standin::HoldFileOpen(dir + L"held.txt"));
    TextEncoding encoding;
    std::wstring text = L"kept";
    TextFileContent content;
    EXPECT_EQ(ReadTextFile(dir + L"HELD.txt", content), ReadOutcome::Failed);
    EXPECT_FALSE(ReadTextFile(dir + L"HELD.txt", encoding, text));
    EXPECT_EQ(encoding, TextEncoding::Ansi);
    EXPECT_FALSE(WriteTextFile(dir + L"held.txt", L"x", TextEncoding::Ansi, true));
    standin::ReleaseFile(dir + L"held.txt");
    EXPECT_TRUE(ReadTextFile(dir + L"held.txt", encoding, text));
    EXPECT_EQ(text, L"AB");

    // Windows refuses to open a read-only file for writing (Wine running as
    // root does not, so this is shown here only).
    WriteBytes(dir + L"ro.txt", "old");
    ASSERT_TRUE(SetFileAttributesW((dir + L"ro.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(WriteTextFile(dir + L"ro.txt", L"new", TextEncoding::Ansi, false));
    EXPECT_EQ(ReadBytes(dir + L"ro.txt"), "old");
    EXPECT_TRUE(SetFileAttributesW((dir + L"ro.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
}

}  // namespace
}  // namespace morvane

// Where the ANSI code page is UTF-8, the system takes neither the no-best-fit
// flag nor the used-default flag: the conversion is checked by converting its
// bytes back. Every character is held then, except a lone surrogate, which
// would become U+FFFD.
TEST(TextFileStandin, AnAnsiCodePageThatRefusesTheFlagsIsCheckedByConvertingBack) {
    standin::SetAnsiCodePage(CP_UTF8);
    const struct {
        const char* name;
        std::wstring text;
        morvane::Conversion conversion;
        std::string bytes;
    } cases[] = {
        {"cyrillic", {wchar_t(0x416)}, morvane::Conversion::Exact, "\xD0\x96"},
        {"a pair",
         {wchar_t(0xD83D), wchar_t(0xDE00)},
         morvane::Conversion::Exact,
         "\xF0\x9F\x98\x80"},
        {"a lone surrogate", {wchar_t('a'), wchar_t(0xD800)}, morvane::Conversion::NotHeld, ""},
    };
    for (const auto& c : cases) {
        std::string bytes;
        EXPECT_EQ(morvane::ToMultiByteExactly(c.text.data(), c.text.size(), CP_ACP, bytes),
                  c.conversion)
            << "case: " << c.name;
        EXPECT_EQ(bytes, c.bytes) << "case: " << c.name;
    }
    standin::ResetAll();
}
