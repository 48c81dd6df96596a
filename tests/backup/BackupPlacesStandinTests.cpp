// Where backups may not go: next to a path that depends on the current
// directory or drive.
#include <gtest/gtest.h>

#include "backup/Backups.h"
#include "standin/DriveMap.h"
#include "standin/Faults.h"
#include "standin/RegistryControl.h"
#include "support/TestFiles.h"

namespace morvane {
namespace {

using test::ReadBytes;
using test::WriteBytes;

const std::wstring kProduct = L"{P}";
const std::wstring kProductKey = L"Software\\Velmora\\Ostrakit\\Morvane Config\\{P}";

// A path rooted on the current drive names a real file, but its backup's
// folder, cut from the text, would be taken relative to the current folder.
TEST(BackupPlaces, ARootedPathGetsNoBackupRelativeToTheCurrentFolder) {
    const std::wstring dir = test::NewTestDirectory();  // C:\name\ .
    const std::wstring name = dir.substr(3, dir.size() - 4);
    WriteBytes(dir + L"a.txt", "x");
    // The folder the backup would land in: current folder + name.
    test::MakeDirectories(dir + L"current\\" + name);
    standin::SetCurrentDirectory(dir + L"current");
    FileEntry entry;
    entry.Path = L"\\" + name + L"\\a.txt";
    EXPECT_THROW(CreateBackup(entry, kProduct), Exception);
    EXPECT_TRUE(entry.BackupPath.empty());
    EXPECT_TRUE(standin::CallsOf("CreateFileW").empty());
    EXPECT_TRUE(test::EntriesOf(dir + L"current\\" + name).empty());
    EXPECT_EQ(test::EntriesOf(dir), (std::vector<std::wstring>{L"a.txt", L"current"}));
    EXPECT_TRUE(standin::RegistryValueNames(kProductKey).empty());
}

}  // namespace
}  // namespace morvane
