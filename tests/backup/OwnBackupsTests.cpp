// The backups one pass knows as the product's own: named by the record, or
// made by the pass; a path names one whatever its letter case, and through
// the long-path prefix the record keeps for a long path.
#include <gtest/gtest.h>

#include <string>

#include "backup/OwnBackups.h"
#include "support/TestFiles.h"

namespace morvane {
namespace {

using test::Narrow;

TEST(OwnBackups, NamesTheRecordsAndThePassesBackupsWhateverTheirCase) {
    const std::wstring dir = test::NewTestDirectory();
    for (const wchar_t* name : {L"a.ini.back", L"b.ini.back", L"a.ini", L"other.back"}) {
        test::WriteBytes(dir + name, "x");
    }
    OwnBackups backups({dir + L"a.ini.back", L"\\\\?\\" + dir + L"missing.back"});
    backups.Add(dir + L"b.ini.back");
    const struct {
        const char* name;
        std::wstring path;
        bool named;
    } cases[] = {
        {"the record's backup", dir + L"a.ini.back", true},
        {"in another letter case", dir + L"A.INI.BACK", true},
        {"one the pass made", dir + L"b.ini.back", true},
        {"the file it backs up", dir + L"a.ini", false},
        {"a file of the same name elsewhere", dir + L"sub\\a.ini.back", false},
        {"another backup-like name", dir + L"other.back", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(backups.Names(c.path), c.named) << "case: " << c.name << " " << Narrow(c.path);
    }
}

TEST(OwnBackups, NoBackupsNameNothing) {
    const OwnBackups none({});
    EXPECT_FALSE(none.Names(test::NewTestDirectory() + L"a.ini.back"));
}

}  // namespace
}  // namespace morvane
