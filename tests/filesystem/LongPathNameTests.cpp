// The long form of a path: what the backup record names a file by, so that
// every path to one file gives one name.
#include <gtest/gtest.h>

#include <cwctype>
#include <string>

#include "filesystem/LongPathName.h"
#include "filesystem/Win32Api.h"
#include "support/TestFiles.h"

namespace morvane {
namespace {

using test::Narrow;

// Letter case aside, as the registry compares names.
std::string Folded(const std::wstring& text) {
    // Folds each wchar_t on its own in a copy, so the length never changes. Both sides of a
    // comparison have to pass through here, or letter case alone would make them differ.
    std::wstring folded = text;
    for (wchar_t& c : folded) c = static_cast<wchar_t>(std::towupper(c));
    return Narrow(folded);
}

// The 8.3 alias of an entry, as the directory listing gives it.
std::wstring AliasOf(const std::wstring& path) {
    // A failed search and an entry that has no alias both give an empty string, so callers must
    // check for empty before building a path from the result.
    WIN32_FIND_DATAW data{};
    const HANDLE search = FindFirstFileW(path.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return std::wstring();
    // The listing data is already in the local struct, so the handle can be closed before the
    // alias is read from it.
    FindClose(search);
    return data.cAlternateFileName;
}

std::wstring WithForwardSlashes(std::wstring path) {
    for (wchar_t& c : path) {
        if (c == L'\\') c = L'/';
    }
    return path;
}

TEST(LongPathName, EveryPathToAFileGivesOneName) {
    const std::wstring dir = test::NewTestDirectory();
    const std::wstring folder = dir + L"A folder with a long name";
    const std::wstring file = folder + L"\\settings of the product.ini";
    test::WriteBytes(file, "x");
    const std::wstring folderAlias = AliasOf(folder);
    const std::wstring fileAlias = AliasOf(file);
    // With an empty alias the rows below would name something else: folder, a backslash and
    // nothing is the folder itself, not the file. The test stops here instead, as on a volume that
    // keeps no 8.3 names.
    ASSERT_FALSE(folderAlias.empty());
    ASSERT_FALSE(fileAlias.empty());
    struct Case {
        const char* name;
        std::wstring path;
    };
    const Case cases[] = {
        {"as it is", file},
        {"other letter case", dir + L"a FOLDER with a long name\\SETTINGS of the product.INI"},
        {"surplus backslashes", file + L"\\\\"},
        {"8.3 alias of the file", folder + L"\\" + fileAlias},
        {"8.3 alias of the folder", dir + folderAlias + L"\\settings of the product.ini"},
        {"forward slashes", WithForwardSlashes(file)},
        {"dot names", folder + L"\\.\\..\\A folder with a long name\\settings of the product.ini"},
        {"dot names and an alias", folder + L"\\..\\" + folderAlias + L"/./" + fileAlias},
    };
    for (const Case& c : cases) {
        std::wstring longPath;
        ASSERT_TRUE(LongPathName(c.path, longPath)) << "case: " << c.name;
        EXPECT_EQ(Folded(longPath), Folded(file)) << "case: " << c.name;
    }
}

TEST(LongPathName, WhatDoesNotExistYetFollowsTheLongFormOfWhatDoes) {
    const std::wstring dir = test::NewTestDirectory();
    const std::wstring folder = dir + L"A folder with a long name";
    // Only the folder is created. Whatever follows it in the cases has no entry on disk to take a
    // long form from.
    test::MakeDirectories(folder);
    const std::wstring alias = AliasOf(folder);
    ASSERT_FALSE(alias.empty());
    struct Case {
        const char* name;
        std::wstring path;
        std::wstring expected;
    };
    const Case cases[] = {
        {"a file to create", dir + alias + L"\\New File.txt", folder + L"\\New File.txt"},
        {"below a folder to create", dir + alias + L"\\sub\\New File.txt",
         folder + L"\\sub\\New File.txt"},
    };
    for (const Case& c : cases) {
        std::wstring longPath;
        ASSERT_TRUE(LongPathName(c.path, longPath)) << "case: " << c.name;
        // This comparison ignores letter case, so the one after it looks at the last 12
        // characters, the length of "New File.txt", exactly as they are.
        EXPECT_EQ(Folded(longPath), Folded(c.expected)) << "case: " << c.name;
        // The part that did not exist keeps its letter case.
        EXPECT_EQ(Narrow(longPath.substr(longPath.size() - 12)), "New File.txt")
            << "case: " << c.name;
    }
}

TEST(LongPathName, APathBeyondTheLengthLimitComesBackInItsOwnForm) {
    // Each round of the loop adds 26 characters until there are at least 270, so the folder alone
    // is already beyond MAX_PATH (260) before a file name is added.
    std::wstring dir = test::NewTestDirectory();
    while (dir.size() < 270) dir += L"a-rather-long-folder-name\\";
    test::MakeDirectories(dir);
    const std::wstring file = dir + L"deep.txt";
    test::WriteBytes(file, "x");
    std::wstring longPath;
    ASSERT_TRUE(LongPathName(file, longPath));
    EXPECT_EQ(Folded(longPath), Folded(file));
    // Cutting 8 characters removes "deep.txt" and leaves the folder with its backslash. longPath
    // still holds the previous answer, so a call that succeeded without writing it would fail the
    // next comparison.
    ASSERT_TRUE(LongPathName(file.substr(0, file.size() - 8) + L"missing.txt", longPath));
    EXPECT_EQ(Folded(longPath), Folded(dir + L"missing.txt"));
}

}  // namespace
}  // namespace morvane
