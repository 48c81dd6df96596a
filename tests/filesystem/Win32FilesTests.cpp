// The file services the product relies on, as the system gives them: the same
// expectations for the stand-in and for kernel32 under Wine.
#include <gtest/gtest.h>

#include <string>

#include "filesystem/FileHandle.h"
#include "filesystem/Win32Api.h"
#include "support/TestFiles.h"

using morvane::FileHandle;
using morvane::test::FileExists;
using morvane::test::NewTestDirectory;
using morvane::test::ReadBytes;
using morvane::test::WriteBytes;

namespace {

FileHandle Open(const std::wstring& path, DWORD access, DWORD disposition) {
    return FileHandle(
        CreateFileW(path.c_str(), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

TEST(Win32Files, ShareModeZeroRefusesASecondOpen) {
    const std::wstring dir = NewTestDirectory();
    WriteBytes(dir + L"a.txt", "abc");
    FileHandle first = Open(dir + L"a.txt", GENERIC_READ, OPEN_EXISTING);
    ASSERT_TRUE(first.IsValid());
    // Another spelling of the same file is the same file.
    FileHandle second = Open(dir + L"A.TXT", GENERIC_READ, OPEN_EXISTING);
    EXPECT_FALSE(second.IsValid());
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(DeleteFileW((dir + L"a.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(CopyFileW((dir + L"a.txt").c_str(), (dir + L"b.txt").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    first.Reset();
    EXPECT_TRUE(Open(dir + L"a.txt", GENERIC_READ, OPEN_EXISTING).IsValid());
}

// A file held open for reading and writing, sharing only reads, as the
// update holds the file it changes: no second writer gets in, whether it asks
// to write or only to append, while readers do; and the reverse, a writer
// already in keeps out an open that does not share writes. Rights to the
// attributes alone are no use of the data and pass.
TEST(Win32Files, ShareModesGovernReadersWritersAndAppenders) {
    const struct {
        const char* name;
        DWORD heldAccess;
        DWORD heldShare;
        DWORD access;
        DWORD share;
        bool opens;
    } cases[] = {
        {"a writer", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, GENERIC_WRITE,
         FILE_SHARE_READ | FILE_SHARE_WRITE, false},
        {"an appender", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, FILE_APPEND_DATA,
         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false},
        {"a reader sharing writes", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ,
         FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        {"a reader sharing only reads", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ,
         FILE_SHARE_READ, false},
        {"the update's open beside an appender", FILE_APPEND_DATA,
         FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, false},
        {"attributes beside an exclusive open", GENERIC_READ | GENERIC_WRITE, 0,
         FILE_READ_ATTRIBUTES, FILE_SHARE_READ, true},
    };
    const std::wstring dir = NewTestDirectory();
    const std::wstring path = dir + L"a.txt";
    WriteBytes(path, "abc");
    for (const auto& c : cases) {
        const FileHandle held(CreateFileW(path.c_str(), c.heldAccess, c.heldShare, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held.IsValid()) << c.name;
        const FileHandle second(CreateFileW(path.c_str(), c.access, c.share, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr));
        const DWORD error = GetLastError();
        EXPECT_EQ(second.IsValid(), c.opens) << c.name;
        if (!c.opens) {
            EXPECT_EQ(error, static_cast<DWORD>(ERROR_SHARING_VIOLATION)) << c.name;
        }
    }
}

// A handle with the right to append only writes at the file's end, wherever
// its file pointer is.
TEST(Win32Files, AnAppendOnlyHandleWritesAtTheEnd) {
    const std::wstring path = NewTestDirectory() + L"a.txt";
    WriteBytes(path, "abc");
    {
        const FileHandle file(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file.IsValid());
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file.Get(), "de", 2, &written, nullptr));
        EXPECT_EQ(written, 2u);
    }
    EXPECT_EQ(ReadBytes(path), "abcde");
}

TEST(Win32Files, ReadWriteAndSize) {
    const std::wstring dir = NewTestDirectory();
    {
        FileHandle file = Open(dir + L"new.txt", GENERIC_WRITE, CREATE_ALWAYS);
        ASSERT_TRUE(file.IsValid());
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(file.Get(), "hello", 5, &written, nullptr));
        EXPECT_EQ(written, 5u);
    }
    EXPECT_EQ(ReadBytes(dir + L"new.txt"), "hello");
    FileHandle file = Open(L"\\\\?\\" + dir + L"new.txt", GENERIC_READ, OPEN_EXISTING);
    ASSERT_TRUE(file.IsValid());
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(file.Get(), &high), 5u);
    EXPECT_EQ(high, 0u);
    char buffer[16] = {};
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(file.Get(), buffer, 3, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "hel");
    EXPECT_TRUE(ReadFile(file.Get(), buffer, 16, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "lo");
    EXPECT_TRUE(ReadFile(file.Get(), buffer, 16, &read, nullptr));
    EXPECT_EQ(read, 0u);
    DWORD written = 0;
    EXPECT_FALSE(WriteFile(file.Get(), "x", 1, &written, nullptr));
}

TEST(Win32Files, OpenFailures) {
    const std::wstring dir = NewTestDirectory();
    const struct {
        const char* name;
        std::wstring path;
        DWORD access;
        DWORD disposition;
        DWORD error;
    } cases[] = {
        {"missing file", dir + L"none.txt", GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {"truncate a missing file", dir + L"none.txt", GENERIC_WRITE, TRUNCATE_EXISTING,
         ERROR_FILE_NOT_FOUND},
        {"missing directory", dir + L"nodir\\a.txt", GENERIC_WRITE, CREATE_ALWAYS,
         ERROR_PATH_NOT_FOUND},
        {"a directory", NewTestDirectory(), GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"a wildcard", dir + L"*.txt", GENERIC_READ, OPEN_EXISTING, ERROR_INVALID_NAME},
    };
    for (const auto& c : cases) {
        FileHandle file = Open(c.path, c.access, c.disposition);
        EXPECT_FALSE(file.IsValid()) << "case: " << c.name;
        EXPECT_EQ(GetLastError(), c.error) << "case: " << c.name;
    }
    EXPECT_FALSE(FileExists(dir + L"none.txt"));
}

TEST(Win32Files, ReadOnlyAttributeCopyAndDelete) {
    const std::wstring dir = NewTestDirectory();
    const std::wstring file = dir + L"a.txt";
    WriteBytes(file, "one");
    EXPECT_EQ(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(GetFileAttributesW(dir.c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              DWORD{FILE_ATTRIBUTE_DIRECTORY});
    EXPECT_EQ(GetFileAttributesW((dir + L"none").c_str()), INVALID_FILE_ATTRIBUTES);

    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_NE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_FALSE(DeleteFileW(file.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    // A copy takes the read-only attribute along.
    EXPECT_TRUE(CopyFileW(file.c_str(), (dir + L"b.txt").c_str(), TRUE));
    EXPECT_EQ(ReadBytes(dir + L"b.txt"), "one");
    EXPECT_NE(GetFileAttributesW((dir + L"b.txt").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_FALSE(CopyFileW(file.c_str(), (dir + L"b.txt").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);

    const DWORD attributes = GetFileAttributesW(file.c_str());
    EXPECT_TRUE(SetFileAttributesW(file.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY}));
    EXPECT_TRUE(SetFileAttributesW((dir + L"b.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
    WriteBytes(dir + L"c.txt", "three");
    EXPECT_TRUE(CopyFileW((dir + L"c.txt").c_str(), file.c_str(), FALSE));
    EXPECT_EQ(ReadBytes(file), "three");
    EXPECT_TRUE(DeleteFileW(file.c_str()));
    EXPECT_FALSE(FileExists(file));
    EXPECT_FALSE(DeleteFileW(file.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(CopyFileW(file.c_str(), (dir + L"d.txt").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Win32Files, FindReturnsDotEntriesAndSortedNames) {
    const std::wstring dir = NewTestDirectory();
    for (const wchar_t* f : {L"b.txt", L"A.txt", L"_c.txt", L"sub\\x"}) WriteBytes(dir + f, "");
    WIN32_FIND_DATAW data{};
    const HANDLE search = FindFirstFileW((dir + L"*").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::string names;
    do {
        names += morvane::test::Narrow(data.cFileName) +
                 ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? "/ " : " ");
    } while (FindNextFileW(search, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(search));
    EXPECT_EQ(names, "./ ../ A.txt b.txt sub/ _c.txt ");

    EXPECT_EQ(FindFirstFileW((dir + L"none\\*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(FindFirstFileW((dir + L"*.doc").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// The ANSI form takes and gives names in the ANSI code page (1252 here).
TEST(Win32Files, FindAnsiForm) {
    ASSERT_EQ(GetACP(), 1252u) << "under Wine run with LANG=C.UTF-8";
    const std::wstring dir = NewTestDirectory();
    WriteBytes(dir + L"caf\u00e9.txt", "");
    const std::string pattern = morvane::test::Narrow(dir) + "CAF\xC9.*";
    WIN32_FIND_DATAA data{};
    const HANDLE search = FindFirstFileA(pattern.c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::string(data.cFileName), "caf\xE9.txt");
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_FALSE(FindNextFileA(search, &data));
    EXPECT_TRUE(FindClose(search));
}

TEST(Win32Files, VersionQuery) {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    EXPECT_EQ(sizeof info, 276u);
#ifdef __GNUC__
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    EXPECT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwPlatformId, DWORD{VER_PLATFORM_WIN32_NT});
    info.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionExW(&info));
#ifdef __GNUC__
#pragma GCC diagnostic pop
#endif
}

}  // namespace
