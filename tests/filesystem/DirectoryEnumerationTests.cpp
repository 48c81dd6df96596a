// Enumeration over a real directory tree made by each test; the same
// expectations hold for the stand-in and for the system under Wine. Listings
// come in the order the system's find functions return names, which on both is
// the names sorted without regard to case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filesystem/DirectoryEnumeration.h"
#include "support/TestFiles.h"

using morvane::test::MakeDirectories;
using morvane::test::Narrow;
using morvane::test::NewTestDirectory;
using morvane::test::WriteBytes;

namespace morvane {
namespace {

std::string Show(const std::vector<std::wstring>& paths, const std::wstring& base) {
    std::string out;
    for (const std::wstring& p : paths) {
        out += (p.compare(0, base.size(), base) == 0 ? Narrow(p.substr(base.size())) : Narrow(p));
        out += "; ";
    }
    return out;
}

std::vector<std::wstring> Under(const std::wstring& base, std::vector<std::wstring> relative) {
    for (std::wstring& p : relative) p = base + p;
    return relative;
}

// The tree under base (directories end in a backslash):
//   ..dots.txt  .hidden.txt  a.txt  B.TXT  c.log  readme
//   ..sub\x.txt
//   empty\ (nothing in it)
//   match.txt\inner.txt  match.txt\inner.log
//   sub\s1.txt  sub\deeper\d1.txt
class DirectoryEnumeration : public ::testing::Test {
  protected:
    void SetUp() override {
        base_ = NewTestDirectory();
        for (const wchar_t* f : {L"..dots.txt", L".hidden.txt", L"a.txt", L"B.TXT", L"c.log",
                                 L"readme", L"..sub\\x.txt", L"match.txt\\inner.txt",
                                 L"match.txt\\inner.log", L"sub\\s1.txt", L"sub\\deeper\\d1.txt"}) {
            WriteBytes(base_ + f, "x");
        }
        MakeDirectories(base_ + L"empty");
    }

    std::wstring base_;  // ends in a backslash
};

TEST_F(DirectoryEnumeration, ListFilesTable) {
    const struct {
        const char* name;
        std::wstring mask;
        int depth;
        std::vector<std::wstring> expected;
    } cases[] = {
        {"depth 0 lists the top directory only",
         L"*.txt",
         0,
         {L"..dots.txt", L".hidden.txt", L"a.txt", L"B.TXT"}},
        {"depth 1 adds each subdirectory in turn, not the directory named like the mask",
         L"*.txt",
         1,
         {L"..dots.txt", L".hidden.txt", L"a.txt", L"B.TXT", L"..sub\\x.txt",
          L"match.txt\\inner.txt", L"sub\\s1.txt"}},
        {"depth 2 reaches the second level, depth first",
         L"*.txt",
         2,
         {L"..dots.txt", L".hidden.txt", L"a.txt", L"B.TXT", L"..sub\\x.txt",
          L"match.txt\\inner.txt", L"sub\\s1.txt", L"sub\\deeper\\d1.txt"}},
        {"an exclusion mask", L"*.log", 100, {L"c.log", L"match.txt\\inner.log"}},
        {"mask matching nothing on top", L"s1.txt", 1, {L"sub\\s1.txt"}},
        {"case is ignored", L"A.TXT", 0, {L"a.txt"}},
        {"star lists every file, never a directory",
         L"*",
         0,
         {L"..dots.txt", L".hidden.txt", L"a.txt", L"B.TXT", L"c.log", L"readme"}},
        {"star dot star matches names without a dot",
         L"*.*",
         0,
         {L"..dots.txt", L".hidden.txt", L"a.txt", L"B.TXT", L"c.log", L"readme"}},
        {"question mark is one character", L"?.txt", 0, {L"a.txt", L"B.TXT"}},
        {"names beginning with dots", L".*", 0, {L"..dots.txt", L".hidden.txt"}},
        {"a file name alone", L"readme", 0, {L"readme"}},
    };
    for (const auto& c : cases) {
        std::vector<std::wstring> listing;
        const bool found = ListFiles(base_, c.mask, listing, c.depth);
        EXPECT_EQ(found, !c.expected.empty()) << "case: " << c.name;
        EXPECT_EQ(Show(listing, base_), Show(Under(base_, c.expected), base_))
            << "case: " << c.name;
    }
}

TEST_F(DirectoryEnumeration, ListFilesKeepsWhatTheListingHeld) {
    std::vector<std::wstring> listing = {L"C:\\earlier.txt"};
    EXPECT_TRUE(ListFiles(base_ + L"empty", L"*.txt", listing, 0));
    EXPECT_EQ(listing, std::vector<std::wstring>{L"C:\\earlier.txt"});

    std::vector<std::wstring> fresh;
    EXPECT_FALSE(ListFiles(base_ + L"empty", L"*.txt", fresh, 5));
    EXPECT_FALSE(ListFiles(base_ + L"missing", L"*.txt", fresh, 5));
    EXPECT_TRUE(fresh.empty());
}

TEST_F(DirectoryEnumeration, RefusedArgumentsLeaveTheListingAlone) {
    const struct {
        const char* name;
        std::wstring directory;
        std::wstring mask;
        int depth;
    } cases[] = {
        {"empty mask", base_, L"", 0},
        {"empty directory", L"", L"*.txt", 0},
        {"negative depth", base_, L"*.txt", -1},
    };
    for (const auto& c : cases) {
        std::vector<std::wstring> listing = {L"kept"};
        EXPECT_FALSE(ListFiles(c.directory, c.mask, listing, c.depth)) << "case: " << c.name;
        EXPECT_EQ(listing, std::vector<std::wstring>{L"kept"}) << "case: " << c.name;
    }
}

TEST_F(DirectoryEnumeration, DirectoryWithoutTrailingBackslashGetsOne) {
    std::wstring directory = base_;
    directory.pop_back();
    std::vector<std::wstring> listing;
    EXPECT_TRUE(ListFiles(directory, L"a.txt", listing, 0));
    EXPECT_EQ(listing, std::vector<std::wstring>{base_ + L"a.txt"});
}

TEST_F(DirectoryEnumeration, RecursionStopsAtTheDepth) {
    // A chain of 101 nested directories with a file at level 100 and at 101.
    std::wstring level = base_ + L"deep";
    std::wstring level100, level101;
    for (int i = 1; i <= 101; ++i) {
        level += L"\\d";
        if (i == 100) level100 = level;
        if (i == 101) level101 = level;
    }
    WriteBytes(level100 + L"\\f100.txt", "x");
    WriteBytes(level101 + L"\\f101.txt", "x");

    std::vector<std::wstring> listing;
    EXPECT_TRUE(ListFiles(base_ + L"deep", L"f*.txt", listing, 100));
    EXPECT_EQ(listing, std::vector<std::wstring>{level100 + L"\\f100.txt"});

    listing.clear();
    EXPECT_TRUE(ListFiles(base_ + L"deep", L"f*.txt", listing, 101));
    EXPECT_EQ(listing,
              (std::vector<std::wstring>{level100 + L"\\f100.txt", level101 + L"\\f101.txt"}));

    listing.clear();
    EXPECT_FALSE(ListFiles(base_ + L"deep", L"f*.txt", listing, 99));
}

TEST_F(DirectoryEnumeration, ListSubdirectories) {
    std::vector<std::wstring> listing;
    EXPECT_TRUE(ListSubdirectories(base_, listing));
    EXPECT_EQ(Show(listing, base_),
              Show(Under(base_, {L"..sub", L"empty", L"match.txt", L"sub"}), base_));

    std::vector<std::wstring> none;
    EXPECT_FALSE(ListSubdirectories(base_ + L"empty", none));
    EXPECT_FALSE(ListSubdirectories(base_ + L"missing", none));
    EXPECT_TRUE(none.empty());
}

TEST_F(DirectoryEnumeration, PathExists) {
    std::wstring withoutBackslash = base_;
    withoutBackslash.pop_back();
    const struct {
        const char* name;
        std::wstring path;
        bool expected;
    } cases[] = {
        {"a file", base_ + L"a.txt", true},
        {"a file in other letter case", base_ + L"A.TXT", true},
        {"a directory", base_ + L"sub", true},
        {"a directory without trailing backslash", withoutBackslash, true},
        // The find functions do not take a directory ending in a backslash.
        {"a directory with trailing backslash", base_ + L"sub\\", false},
        {"a missing file", base_ + L"nothing.txt", false},
        {"in a missing directory", base_ + L"none\\a.txt", false},
        {"a mask that matches", base_ + L"*.log", true},
        {"a mask that matches nothing", base_ + L"*.doc", false},
        {"a long-path prefix", L"\\\\?\\" + base_ + L"a.txt", true},
        {"relative", L"a.txt", false},
        {"empty", L"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathExists(c.path), c.expected) << "case: " << c.name;
    }
}

// The system also matches a mask against each long name's 8.3 alias, whose
// extension is the first three characters of the long one: "*.txt" finds
// "notes.txtx" too. This is how Windows behaves on volumes with short names and
// how Wine always behaves.
TEST(DirectoryEnumerationAliases, MaskMatchesTheShortAlias) {
    const std::wstring base = NewTestDirectory();
    WriteBytes(base + L"notes.txtx", "x");
    WriteBytes(base + L"plain.txt", "x");
    WriteBytes(base + L"other.tx", "x");
    std::vector<std::wstring> listing;
    EXPECT_TRUE(ListFiles(base, L"*.txt", listing, 0));
    EXPECT_EQ(listing, (std::vector<std::wstring>{base + L"notes.txtx", base + L"plain.txt"}));
}

TEST(PlatformFamily, NtUnderTest) { EXPECT_TRUE(IsNtPlatform()); }

}  // namespace
}  // namespace morvane
