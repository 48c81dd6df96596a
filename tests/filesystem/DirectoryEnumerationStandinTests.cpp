// What only the stand-in can show: the ANSI branch on a system of the older
// family, failing system calls, and that no find handle is left open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filesystem/DirectoryEnumeration.h"
#include "filesystem/Win32Api.h"
#include "standin/Faults.h"
#include "standin/FilesControl.h"
#include "support/TestFiles.h"

using morvane::test::NewTestDirectory;
using morvane::test::WriteBytes;

namespace morvane {
namespace {

class OlderPlatform : public ::testing::Test {
  protected:
    void SetUp() override {
        detail::ForgetPlatformFamily();
        standin::SetPlatformId(VER_PLATFORM_WIN32_WINDOWS);
    }
    void TearDown() override { detail::ForgetPlatformFamily(); }
};

TEST_F(OlderPlatform, ListsWithTheAnsiFunctions) {
    EXPECT_FALSE(IsNtPlatform());
    const std::wstring base = NewTestDirectory();
    WriteBytes(base + L"caf\u00e9.txt", "x");
    WriteBytes(base + L"sub\\\u00e9t\u00e9.txt", "x");
    standin::ClearCallLog();

    std::vector<std::wstring> listing;
    EXPECT_TRUE(ListFiles(base, L"*.txt", listing, 1));
    EXPECT_EQ(listing, (std::vector<std::wstring>{base + L"caf\u00e9.txt",
                                                  base + L"sub\\\u00e9t\u00e9.txt"}));
    EXPECT_TRUE(PathExists(base + L"caf\u00e9.txt"));
    EXPECT_FALSE(standin::CallsOf("FindFirstFileA").empty());
    EXPECT_TRUE(standin::CallsOf("FindFirstFileW").empty());
    EXPECT_EQ(standin::OpenFindHandleCount(), 0);
}

TEST_F(OlderPlatform, FamilyIsQueriedOnceAndAFailedQueryIsAskedAgain) {
    standin::FailCall("GetVersionExW");
    EXPECT_FALSE(IsNtPlatform());
    standin::SetPlatformId(VER_PLATFORM_WIN32_NT);
    EXPECT_TRUE(IsNtPlatform());
    standin::SetPlatformId(VER_PLATFORM_WIN32_WINDOWS);
    EXPECT_TRUE(IsNtPlatform());
    EXPECT_EQ(standin::CallsOf("GetVersionExW").size(), 2u);
}

TEST(DirectoryEnumerationStandin, RelativePathsAreNotLookedUp) {
    standin::ClearCallLog();
    EXPECT_FALSE(PathExists(L"a.txt"));
    EXPECT_TRUE(standin::CallsOf("FindFirstFileW").empty());
    EXPECT_FALSE(PathExists(L"C:a.txt"));
    EXPECT_EQ(standin::CallsOf("FindFirstFileW").size(), 1u);
}

TEST(DirectoryEnumerationStandin, FailingFindsContributeNothingAndCloseTheirHandles) {
    const std::wstring base = NewTestDirectory();
    for (const wchar_t* f : {L"a.txt", L"b.txt", L"c.txt", L"sub\\d.txt"})
        WriteBytes(base + f, "x");

    std::vector<std::wstring> listing;
    standin::FailCall("FindNextFileW", 2);
    EXPECT_TRUE(ListFiles(base, L"*.txt", listing, 0));
    EXPECT_EQ(listing, (std::vector<std::wstring>{base + L"a.txt", base + L"b.txt"}));

    listing.clear();
    standin::FailCall("FindFirstFileW");
    EXPECT_TRUE(ListFiles(base, L"*.txt", listing, 1));
    EXPECT_EQ(listing, std::vector<std::wstring>{base + L"sub\\d.txt"});
    EXPECT_EQ(standin::OpenFindHandleCount(), 0);
    EXPECT_EQ(standin::CallsOf("FindClose").size(), standin::CallsOf("FindFirstFileW").size() - 1);
}

}  // namespace
}  // namespace morvane
