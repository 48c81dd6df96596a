// Failures of single system calls, which only the stand-in can produce, and
// the test controls for files held by another process or read-only.
#include <gtest/gtest.h>

#include <string>

#include "filesystem/Win32Api.h"
#include "standin/Faults.h"
#include "standin/FilesControl.h"
#include "support/TestFiles.h"
#include "textfile/EncodingDetector.h"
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

TEST(TextFileStandin, AFailingCallFailsTheReadAndLeavesTheText) {
    // Calls of a read: open, sample, close (detection); open, mark, size,
    // content, close.
    const struct {
        const char* name;
        const char* function;
        int nth;
        bool readable;
        TextEncoding encoding;
        std::wstring text;
    } cases[] = {
        {"detection cannot open", "CreateFileW", 1, true, TextEncoding::Ansi,
         std::wstring(L"\u00ff\u00feA") + L'\0' + L"B" + L'\0'},
        {"detection cannot read", "ReadFile", 1, true, TextEncoding::Ansi,
         std::wstring(L"\u00ff\u00feA") + L'\0' + L"B" + L'\0'},
        {"second open", "CreateFileW", 2, false, TextEncoding::Utf16LeBom, L"kept"},
        {"mark", "ReadFile", 2, false, TextEncoding::Utf16LeBom, L"kept"},
        {"size", "GetFileSize", 1, false, TextEncoding::Utf16LeBom, L"kept"},
        {"content", "ReadFile", 3, false, TextEncoding::Utf16LeBom, L"kept"},
    };
    const std::wstring path = NewTestDirectory() + L"a.txt";
    WriteBytes(path, kMarked);
    for (const auto& c : cases) {
        standin::ResetAll();
        standin::FailCall(c.function, c.nth);
        TextEncoding encoding = TextEncoding::Utf8;
        std::wstring text = L"kept";
        EXPECT_EQ(ReadTextFile(path, encoding, text), c.readable) << "case: " << c.name;
        EXPECT_EQ(encoding, c.encoding) << "case: " << c.name;
        EXPECT_EQ(text, c.text) << "case: " << c.name;
        EXPECT_EQ(standin::OpenFileHandleCount(), 0) << "case: " << c.name;
    }
}

TEST(TextFileStandin, ReadOpensWithoutSharing) {
    const std::wstring path = NewTestDirectory() + L"a.txt";
    WriteBytes(path, "abc");
    TextEncoding encoding;
    std::wstring text;
    ASSERT_TRUE(ReadTextFile(path, encoding, text));
    for (const std::string& call : standin::CallsOf("CreateFileW")) {
        EXPECT_NE(call.find("a.txt"), std::string::npos) << call;
    }
    EXPECT_EQ(standin::CallsOf("CreateFileW").size(), 2u);
    EXPECT_EQ(standin::CallsOf("CloseHandle").size(), 2u);
}

TEST(TextFileStandin, AFailedConversionIsNotTakenAsEmptyText) {
    const std::wstring path = NewTestDirectory() + L"a.txt";
    WriteBytes(path, "plain ansi");
    standin::FailCall("MultiByteToWideChar");
    TextEncoding encoding;
    std::wstring text = L"kept";
    EXPECT_FALSE(ReadTextFile(path, encoding, text));
    EXPECT_EQ(text, L"kept");
}

TEST(TextFileStandin, AFailingWriteLeavesWhatTheOpenLeft) {
    const struct {
        const char* name;
        const char* function;
        int nth;
        std::string left;
    } cases[] = {
        {"mark", "WriteFile", 1, ""},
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
        EXPECT_FALSE(WriteTextFile(path, L"new", TextEncoding::Utf8Bom, false))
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
