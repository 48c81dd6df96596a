// The preview's scratch folder goes with everything in it, but a link to a
// folder inside it goes as a link: what it leads to stays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestFiles.h"
#include "support/TestLinks.h"
#include "windows/ScratchFolder.h"

namespace morvane::tool {
namespace {

TEST(ScratchFolder, DeleteTreeNeverEntersALinkToAFolder) {
    const std::wstring root = test::NewTestDirectory();
    const std::wstring outside = root + L"\\outside";
    test::MakeDirectories(outside + L"\\deep");
    test::WriteBytes(outside + L"\\keep.txt", "keep");
    test::WriteBytes(outside + L"\\deep\\keep.txt", "keep");

    const std::wstring tree = root + L"\\tree";
    test::MakeDirectories(tree + L"\\sub");
    test::WriteBytes(tree + L"\\a.txt", "a");
    test::WriteBytes(tree + L"\\sub\\b.txt", "b");
    test::MakeLink(tree + L"\\sub\\link", outside);

    DeleteTree(tree);
    EXPECT_FALSE(test::FileExists(tree + L"\\a.txt"));
    EXPECT_FALSE(test::FileExists(tree + L"\\sub\\b.txt"));
    // Windows removes a link to a folder with RemoveDirectoryW, and the tree
    // goes whole. Wine's RemoveDirectoryW cannot remove a host link: the link
    // stays, alone, with the folders above it.
    if (test::DirectoryExists(tree)) {
        EXPECT_EQ(test::EntriesOf(tree), std::vector<std::wstring>{L"sub"});
        EXPECT_EQ(test::EntriesOf(tree + L"\\sub"), std::vector<std::wstring>{L"link"});
    }
    EXPECT_EQ(test::ReadBytes(outside + L"\\keep.txt"), "keep");
    EXPECT_EQ(test::ReadBytes(outside + L"\\deep\\keep.txt"), "keep");
}

TEST(ScratchFolder, IsMadeFreshAndGoesAtTheEnd) {
    std::wstring path;
    {
        ScratchFolder scratch;
        ASSERT_TRUE(scratch.Create());
        path = scratch.Path();
        EXPECT_TRUE(test::EntriesOf(path).empty());
        ASSERT_TRUE(CreateFolders(path + L"\\x\\y"));
        test::WriteBytes(path + L"\\x\\y\\z.txt", "z");
    }
    EXPECT_FALSE(test::DirectoryExists(path));
}

}  // namespace
}  // namespace morvane::tool
