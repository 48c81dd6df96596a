// The folders an update holds: while held, none of them can be renamed or
// removed, nor can a folder above them, while the files in them and the
// folders below them stay free. The same expectations for the stand-in and
// for kernel32 under Wine, except where Wine strays from Windows (said so).
#include <gtest/gtest.h>

#include <string>

#include "filesystem/FileHandle.h"
#include "filesystem/HeldFolders.h"
#include "filesystem/PathCompare.h"
#include "filesystem/Win32Api.h"
#include "support/TestFiles.h"
#include "support/TestLinks.h"

namespace morvane {
namespace {

using test::FileExists;
using test::MakeDirectories;
using test::NewTestDirectory;
using test::WriteBytes;

// What a rename of `from` to `to` answers: 0, or the error it failed with.
DWORD RenameError(const std::wstring& from, const std::wstring& to) {
    return MoveFileExW(from.c_str(), to.c_str(), 0) ? 0 : GetLastError();
}

DWORD RemoveError(const std::wstring& folder) {
    return RemoveDirectoryW(folder.c_str()) ? 0 : GetLastError();
}

// Under a fresh test folder: top\mid\leaf\a.txt, top\mid\leaf\below\,
// top\mid\other\ and top\empty\.
struct Tree {
    std::wstring base = NewTestDirectory();
    std::wstring top = base + L"top";
    std::wstring mid = top + L"\\mid";
    std::wstring leaf = mid + L"\\leaf";
    std::wstring other = mid + L"\\other";
    std::wstring empty = top + L"\\empty";
    Tree() {
        WriteBytes(leaf + L"\\a.txt", "a");
        MakeDirectories(leaf + L"\\below\\");
        MakeDirectories(other + L"\\");
        MakeDirectories(empty + L"\\");
    }
};

TEST(HeldFolders, NoHeldFolderNorOneAboveCanBeRenamedOrRemoved) {
    const Tree t;
    HeldFolders folders;
    ASSERT_EQ(folders.Hold(t.top, t.leaf), FolderHold::Held);
    EXPECT_EQ(folders.Count(), 3u);
    // Where a file in the deepest folder must lead, as the held handles tell.
    EXPECT_TRUE(SamePath(folders.FinalPath(), t.leaf)) << test::Narrow(folders.FinalPath());
    HeldFolders emptyHeld;
    ASSERT_EQ(emptyHeld.Hold(t.empty, t.empty), FolderHold::Held);

    // Renaming opens the folder for DELETE access, which a handle that does
    // not share deletion refuses.
    EXPECT_EQ(RenameError(t.leaf, t.mid + L"\\moved"), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(RenameError(t.top, t.base + L"moved"), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(RemoveError(t.empty), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // A folder above the held ones, not held itself: Windows refuses to
    // rename a folder while one below it is open, and the stand-in does as
    // Windows does. Wine 8 renames it all the same (which is why each folder
    // of the chain is held, not only the deepest); it is renamed back here.
    const std::wstring above = t.base.substr(0, t.base.size() - 1);
#ifdef _WIN32
    EXPECT_EQ(RenameError(above, above + L"-moved"), 0u);
    EXPECT_EQ(RenameError(above + L"-moved", above), 0u);
#else
    EXPECT_EQ(RenameError(above, above + L"-moved"), static_cast<DWORD>(ERROR_ACCESS_DENIED));
#endif

    // What the held folders hold stays free: files, and folders below.
    EXPECT_EQ(RenameError(t.leaf + L"\\below", t.leaf + L"\\renamed"), 0u);
    EXPECT_TRUE(DeleteFileW((t.leaf + L"\\a.txt").c_str()));
    WriteBytes(t.leaf + L"\\a.txt", "a");

    // The next chain keeps what the two share and releases the rest.
    ASSERT_EQ(folders.Hold(t.top, t.other), FolderHold::Held);
    EXPECT_EQ(folders.Count(), 3u);
    EXPECT_EQ(RenameError(t.leaf, t.mid + L"\\moved"), 0u);
    EXPECT_EQ(RenameError(t.other, t.mid + L"\\moved-too"),
              static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    folders.Release();
    emptyHeld.Release();
    EXPECT_EQ(folders.Count(), 0u);
    EXPECT_EQ(RenameError(t.top, t.base + L"moved"), 0u);
    EXPECT_EQ(RemoveError(t.base + L"moved\\empty"), 0u);
}

TEST(HeldFolders, TellWhatKeptThemFromBeingHeld) {
    const Tree t;
    const std::wstring outside = t.base + L"outside";
    MakeDirectories(outside + L"\\sub\\");
    test::MakeLink(t.mid + L"\\link", outside);
    // Another process that has the folder open for deleting it (here without
    // sharing anything).
    const FileHandle taken(CreateFileW(t.other.c_str(), GENERIC_READ | DELETE, 0, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    ASSERT_TRUE(taken.IsValid());
    const struct {
        const char* name;
        std::wstring folder;
        FolderHold expected;
        std::size_t held;
    } cases[] = {
        {"a link on the way", t.mid + L"\\link\\sub", FolderHold::Link, 2},
        {"the last folder a link", t.mid + L"\\link", FolderHold::Link, 2},
        {"a folder missing", t.leaf + L"\\gone\\deeper", FolderHold::Missing, 3},
        {"a folder in use", t.other, FolderHold::InUse, 2},
        {"the top alone", t.top, FolderHold::Held, 1},
        {"not below the top: the folder alone", t.base + L"outside\\sub", FolderHold::Held, 1},
    };
    for (const auto& c : cases) {
        HeldFolders folders;
        EXPECT_EQ(folders.Hold(t.top, c.folder), c.expected) << c.name;
        EXPECT_EQ(folders.Count(), c.held) << c.name;
    }
}

}  // namespace
}  // namespace morvane
