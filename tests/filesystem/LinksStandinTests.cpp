// The host's symbolic links as Wine 8 shows them, and CheckForLinks over them;
// on the stand-in, which must show links the same way Wine does.
// Where Windows shows a link differently (a link to a file carries the
// reparse attribute there, FILE_FLAG_OPEN_REPARSE_POINT opens the link
// itself, DeleteFileW deletes the link), both builds do what Wine does, and
// the check relies on neither.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filesystem/DirectoryEnumeration.h"
#include "filesystem/FileHandle.h"
#include "filesystem/LinkCheck.h"
#include "filesystem/NewFile.h"
#include "filesystem/PathCompare.h"
#include "filesystem/PathUtils.h"
#include "filesystem/Win32Api.h"
#include "support/TestLinks.h"
#include "support/TestFiles.h"

namespace morvane {
namespace {

using test::FileExists;
using test::MakeDirectories;
using test::MakeLink;
using test::MakeRelativeLink;
using test::Narrow;
using test::ReadBytes;
using test::WriteBytes;

// Under a fresh test folder:
//   outside\secret.txt             what the links lead to
//   tree\a.txt  tree\sub\b.txt     the set's own files
//   tree\link.txt -> outside\secret.txt
//   tree\dirlink -> outside
//   tree\sub\loop -> tree          a loop
//   tree\dangling.txt -> a name that does not exist
//   above -> tree                  a link above the trusted folder
struct Tree {
    std::wstring base = test::NewTestDirectory();
    std::wstring outside = base + L"outside\\";
    std::wstring tree = base + L"tree\\";
    Tree() {
        WriteBytes(outside + L"secret.txt", "secret");
        WriteBytes(tree + L"a.txt", "a");
        WriteBytes(tree + L"sub\\b.txt", "b");
        MakeLink(tree + L"link.txt", outside + L"secret.txt");
        MakeLink(tree + L"dirlink", base + L"outside");
        MakeRelativeLink(tree + L"sub\\loop", "..");
        MakeRelativeLink(tree + L"dangling.txt", "nowhere.txt");
        MakeLink(base + L"above", base + L"tree");
    }
};

std::string Name(LinkCheck check) {
    switch (check) {
        case LinkCheck::NoLink:
            return "NoLink";
        case LinkCheck::Link:
            return "Link";
        case LinkCheck::Missing:
            return "Missing";
        case LinkCheck::Unknown:
            return "Unknown";
    }
    return "?";
}

TEST(Links, ShowAsWineShowsThem) {
    const Tree t;
    const struct {
        const char* name;
        std::wstring path;
        DWORD attributes;
    } cases[] = {
        {"plain file", t.tree + L"a.txt", FILE_ATTRIBUTE_ARCHIVE},
        {"link to a file: the target's attributes only", t.tree + L"link.txt",
         FILE_ATTRIBUTE_ARCHIVE},
        {"link to a directory: a reparse point", t.tree + L"dirlink",
         FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT},
        {"a loop is a reparse point too", t.tree + L"sub\\loop",
         FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT},
        {"behind a link to a directory", t.tree + L"dirlink\\secret.txt", FILE_ATTRIBUTE_ARCHIVE},
        {"a link that leads nowhere is not found", t.tree + L"dangling.txt",
         INVALID_FILE_ATTRIBUTES},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetFileAttributesW(c.path.c_str()), c.attributes) << "case: " << c.name;
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileW(c.path.c_str(), &found);
        EXPECT_EQ(search != INVALID_HANDLE_VALUE, c.attributes != INVALID_FILE_ATTRIBUTES)
            << "case: " << c.name;
        if (search == INVALID_HANDLE_VALUE) continue;
        EXPECT_EQ(found.dwFileAttributes, c.attributes) << "case: find data of " << c.name;
        FindClose(search);
    }

    // A handle on a link reaches what it leads to, with the flag or without.
    const struct {
        const char* name;
        std::wstring path;
        std::wstring finalPath;
    } handles[] = {
        {"file", t.tree + L"a.txt", t.tree + L"a.txt"},
        {"link to a file", t.tree + L"link.txt", t.outside + L"secret.txt"},
        {"link to a directory", t.tree + L"dirlink", t.base + L"outside"},
        {"through a loop", t.tree + L"sub\\loop\\sub\\loop\\a.txt", t.tree + L"a.txt"},
        {"letter case as on disk", t.base + L"TREE\\A.TXT", t.tree + L"a.txt"},
    };
    for (const auto& c : handles) {
        const HANDLE h = CreateFileW(
            c.path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << "case: " << c.name;
        wchar_t buffer[600] = {};
        EXPECT_GT(GetFinalPathNameByHandleW(h, buffer, 600, 0), 0u) << "case: " << c.name;
        EXPECT_EQ(Narrow(buffer), Narrow(L"\\\\?\\" + c.finalPath)) << "case: " << c.name;
        CloseHandle(h);
    }

    // Creating through a link that leads nowhere: CREATE_NEW and a copy that
    // must not overwrite find it there; CREATE_ALWAYS makes its target.
    const std::wstring dangling = t.tree + L"dangling.txt";
    EXPECT_EQ(CreateFileW(dangling.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_FALSE(CopyFileW((t.tree + L"a.txt").c_str(), dangling.c_str(), TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_FALSE(FileExists(t.tree + L"nowhere.txt"));
    const HANDLE made =
        CreateFileW(dangling.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(made);
    EXPECT_TRUE(FileExists(t.tree + L"nowhere.txt"));

    // Wine deletes what a link to a file leads to and leaves the link.
    EXPECT_TRUE(DeleteFileW((t.tree + L"link.txt").c_str()));
    EXPECT_FALSE(FileExists(t.outside + L"secret.txt"));
}

TEST(Links, RecursionNeverEntersALinkedDirectory) {
    const Tree t;
    // A second loop: with two, following links would branch at every level.
    MakeRelativeLink(t.tree + L"sub\\loop2", "..");
    std::vector<std::wstring> listing;
    EXPECT_TRUE(ListFiles(t.tree, L"*.txt", listing, 100));
    // Files are listed whatever they are; link.txt is for the caller to refuse.
    EXPECT_EQ(listing, (std::vector<std::wstring>{t.tree + L"a.txt", t.tree + L"link.txt",
                                                  t.tree + L"sub\\b.txt"}));
    std::vector<std::wstring> subdirectories;
    EXPECT_TRUE(ListSubdirectories(t.tree, subdirectories));
    EXPECT_EQ(subdirectories, (std::vector<std::wstring>{t.tree + L"sub"}));
}

TEST(LinkCheck, FindsLinksOnTheObjectAndOnTheWayToIt) {
    const Tree t;
    const std::wstring tree = t.base + L"tree";
    const struct {
        const char* name;
        std::wstring path;
        std::wstring trusted;
        LinkCheck expected;
    } cases[] = {
        {"file", t.tree + L"a.txt", t.tree, LinkCheck::NoLink},
        {"file in a subfolder", t.tree + L"sub\\b.txt", tree, LinkCheck::NoLink},
        {"the trusted folder itself", tree, tree, LinkCheck::NoLink},
        {"another letter case, dots and slashes", t.base + L"TREE\\.\\sub\\..\\A.txt", t.tree,
         LinkCheck::NoLink},
        {"a link to a file", t.tree + L"link.txt", t.tree, LinkCheck::Link},
        {"a link to a directory", t.tree + L"dirlink", t.tree, LinkCheck::Link},
        {"a file behind a link to a directory", t.tree + L"dirlink\\secret.txt", t.tree,
         LinkCheck::Link},
        {"a file reached round a loop", t.tree + L"sub\\loop\\a.txt", t.tree, LinkCheck::Link},
        {"a missing file behind a link", t.tree + L"dirlink\\new.txt", t.tree, LinkCheck::Link},
        {"a missing file", t.tree + L"new.txt", t.tree, LinkCheck::Missing},
        {"a missing file in a missing folder", t.tree + L"no\\new.txt", t.tree, LinkCheck::Missing},
        // Wine shows nothing of such a link; only creating exclusively finds it.
        {"a link that leads nowhere", t.tree + L"dangling.txt", t.tree, LinkCheck::Missing},
        {"the trusted folder is a link", t.base + L"above\\a.txt", t.base + L"above",
         LinkCheck::Link},
        {"a link above the trusted folder is the system's", t.base + L"above\\sub\\b.txt",
         t.base + L"above\\sub", LinkCheck::NoLink},
        {"the same trusting nothing", t.base + L"above\\sub\\b.txt", L"", LinkCheck::Link},
        {"a file trusting nothing", t.tree + L"sub\\b.txt", L"", LinkCheck::NoLink},
        {"a missing file trusting nothing", t.tree + L"new.txt", L"", LinkCheck::Missing},
        {"a link trusting nothing", t.tree + L"link.txt", L"", LinkCheck::Link},
        {"not below the trusted folder", t.outside + L"secret.txt", t.tree, LinkCheck::Unknown},
        {"a name that merely starts like the trusted folder", t.base + L"tree2\\a.txt", tree,
         LinkCheck::Unknown},
        {"relative", L"a.txt", L"", LinkCheck::Unknown},
        {"rooted", L"\\a.txt", L"", LinkCheck::Unknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Name(CheckForLinks(c.path, c.trusted)), Name(c.expected)) << "case: " << c.name;
    }
}

TEST(LinkCheck, PathsLongerThanMaxPath) {
    // Wine gives no final path longer than MAX_PATH: a long path is then
    // known by the attributes of its own folders and the final paths of the
    // shorter ones, and a link found by where it leads when that is short.
    const Tree t;
    std::wstring deep = t.tree;
    while (deep.size() < 280) deep += L"long-directory-name\\";
    WriteBytes(deep + L"f.txt", "f");
    MakeLink(deep + L"link.txt", t.outside + L"secret.txt");
    MakeLink(deep + L"out", t.base + L"outside");
    const struct {
        const char* name;
        std::wstring path;
        LinkCheck expected;
    } cases[] = {
        {"file", deep + L"f.txt", LinkCheck::NoLink},
        {"missing file", deep + L"new.txt", LinkCheck::Missing},
        {"link to a file with a short target", deep + L"link.txt", LinkCheck::Link},
        {"behind a link to a folder", deep + L"out\\secret.txt", LinkCheck::Link},
        {"below a looping folder", t.tree + L"sub\\loop\\" + deep.substr(t.tree.size()) + L"f.txt",
         LinkCheck::Link},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Name(CheckForLinks(c.path, t.tree)), Name(c.expected)) << "case: " << c.name;
    }
}

// A handle is taken for the file only where it must lead: an empty place
// takes no handle, and a handle whose final path the system cannot give for
// its length passes only for a place that long too. A long path's place is
// its folder's final path and its name; a missing file's in a missing
// folder is none, so that nothing made there passes.
TEST(LinkCheck, AHandleIsTheFileOnlyWhereItMustLead) {
    const Tree t;
    std::wstring deep = t.tree;
    while (deep.size() < 280) deep += L"long-directory-name\\";
    WriteBytes(deep + L"f.txt", "f");
    std::wstring shortPlace;
    ASSERT_EQ(CheckForLinks(t.tree + L"a.txt", t.tree, shortPlace), LinkCheck::NoLink);
    std::wstring longPlace;
    ASSERT_EQ(CheckForLinks(deep + L"f.txt", t.tree, longPlace), LinkCheck::NoLink);
    EXPECT_TRUE(SamePath(longPlace, deep + L"f.txt")) << Narrow(longPlace);
    std::wstring nowhere = L"unchanged";
    EXPECT_EQ(CheckForLinks(t.tree + L"no\\new.txt", t.tree, nowhere), LinkCheck::Missing);
    EXPECT_TRUE(nowhere.empty()) << Narrow(nowhere);

    const struct {
        const char* name;
        std::wstring file;
        std::wstring place;
        LinkCheck expected;
    } cases[] = {
        {"where it leads", t.tree + L"a.txt", shortPlace, LinkCheck::NoLink},
        {"no place", t.tree + L"a.txt", L"", LinkCheck::Unknown},
        {"a long path, where it leads", deep + L"f.txt", longPlace, LinkCheck::NoLink},
        {"a long path held to a short place", deep + L"f.txt", shortPlace, LinkCheck::Link},
        {"a long path, no place", deep + L"f.txt", L"", LinkCheck::Unknown},
    };
    for (const auto& c : cases) {
        const FileHandle file(CreateFileW(ToLongPath(c.file).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file.IsValid()) << c.name;
        EXPECT_EQ(Name(HandleLeadsTo(file.Get(), c.place)), Name(c.expected)) << "case: " << c.name;
    }

    // A file made with no place to lead to is deleted again.
    FileHandle made;
    EXPECT_EQ(CreateNewFile(t.tree + L"made.txt", L"", GENERIC_WRITE, made),
              Creation::MadeElsewhere);
    EXPECT_FALSE(made.IsValid());
    EXPECT_FALSE(FileExists(t.tree + L"made.txt"));
}

}  // namespace
}  // namespace morvane
