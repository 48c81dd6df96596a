#include <gtest/gtest.h>

#include "backup/BackupRecord.h"
#include "backup/BackupStore.h"
#include "backup/Backups.h"
#include "backup/OriginalFile.h"
#include "filesystem/HeldFile.h"
#include "filesystem/LinkCheck.h"
#include "filesystem/Win32Api.h"
#include "hashing/Sha256.h"
#include "registry/RegistryApi.h"
#include "support/TestFiles.h"
#include "support/TestCreatedFiles.h"
#include "support/TestRegistry.h"
#include "support/TestReporter.h"

namespace morvane {
namespace {

using test::FileExists;
using test::Narrow;
using test::ReadBytes;
using test::WriteBytes;

const std::wstring kVelmora = L"Software\\Velmora";
const std::wstring kProduct = L"{0BAC0000-1111-2222-3333-444455556666}";
const std::wstring kProductKey = test::BackupRecordKey(kProduct);

FileEntry EntryFor(const std::wstring& path, bool keep = false) {
    FileEntry entry;
    entry.Path = path;
    entry.KeepBackup = keep;
    return entry;
}

bool IsReadOnly(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

void SetReadOnly(const std::wstring& path, bool readOnly) {
    ASSERT_TRUE(SetFileAttributesW(path.c_str(),
                                   readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL))
        << Narrow(path);
}

// The update's own write of a file: read-only files are written too, as the
// update pass does under an installer running with full rights.
void Update(const std::wstring& path, const std::string& bytes) {
    const bool readOnly = IsReadOnly(path);
    if (readOnly) SetReadOnly(path, false);
    WriteBytes(path, bytes);
    if (readOnly) SetReadOnly(path, true);
}

class BackupsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::DeleteRegistryTree(kVelmora);
        dir_ = test::NewTestDirectory();
    }
    void TearDown() override {
        // Read-only files would outlive the test folder's clean-up.
        for (const std::wstring& name : test::EntriesOf(dir_)) {
            SetFileAttributesW((dir_ + name).c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        test::DeleteRegistryTree(kVelmora);
    }
    // The entry's data without the digest of the backup's bytes, which the
    // test of a kept backup checks on its own.
    std::wstring Recorded(const std::wstring& path) {
        std::wstring data = test::RegistryText(kProductKey, path);
        const std::size_t digest = data.find(L"|=");
        if (digest != std::wstring::npos) data.erase(digest, 2 + 64);
        return data;
    }

    std::wstring dir_;
};

TEST_F(BackupsTest, BackupNamesAvoidTakenNames) {
    struct Case {
        const char* name;
        const wchar_t* file;
        const wchar_t* first;
        const wchar_t* second;
        const wchar_t* third;
    };
    const Case cases[] = {
        {"extension", L"a.txt", L"a.txt.back", L"a_1.txt.back", L"a_2.txt.back"},
        {"two dots", L"a.b.c", L"a.b.c.back", L"a.b_1.c.back", L"a.b_2.c.back"},
        {"no extension", L"README", L"README..back", L"README_1..back", L"README_2..back"},
        {"leading dot", L".profile", L".profile.back", L"_1.profile.back", L"_2.profile.back"},
    };
    for (const Case& c : cases) {
        for (int taken = 0; taken <= 2; ++taken) {
            const std::wstring dir = test::NewTestDirectory();
            const std::wstring path = dir + c.file;
            const std::wstring names[] = {dir + c.first, dir + c.second, dir + c.third};
            WriteBytes(path, "original");
            for (int i = 0; i < taken; ++i) WriteBytes(names[i], "stray");
            FileEntry entry = EntryFor(path);
            ASSERT_NO_THROW(CreateBackup(entry, kProduct)) << "case: " << c.name << ", " << taken;
            EXPECT_EQ(entry.BackupPath, names[taken]) << "case: " << c.name << ", " << taken;
            EXPECT_EQ(ReadBytes(names[taken]), "original") << "case: " << c.name << ", " << taken;
            EXPECT_EQ(Recorded(path), names[taken]) << "case: " << c.name << ", " << taken;
            // What had the names before stays as it was.
            for (int i = 0; i < taken; ++i) {
                EXPECT_EQ(ReadBytes(names[i]), "stray") << "case: " << c.name << ", " << taken;
            }
            test::DeleteRegistryTree(kVelmora);
        }
    }
}

TEST_F(BackupsTest, AFileChangedAgainKeepsItsFirstEntry) {
    // The first entry of a file holds its state before the installation; a
    // later change of the file, by another set or through another path to
    // it, makes no backup of its own, and rollback returns to the first.
    struct Case {
        const char* name;
        bool existed;           // the first change backed the file up; else created it
        const wchar_t* second;  // the path of the second change, below the folder
    };
    const Case cases[] = {
        {"same path", true, L"a.txt"},
        {"other letter case", true, L"A.TXT"},
        {"surplus backslash", true, L"a.txt\\"},
        {"created, then changed", false, L"a.txt"},
        {"created, then changed through another case", false, L"A.txt"},
    };
    for (const Case& c : cases) {
        const std::wstring dir = test::NewTestDirectory();
        const std::wstring path = dir + L"a.txt";
        FileEntry first = EntryFor(path);
        if (c.existed) {
            WriteBytes(path, "original");
            ASSERT_NO_THROW(CreateBackup(first, kProduct)) << "case: " << c.name;
        } else {
            ASSERT_NO_THROW(RecordCreatedFile(first, kProduct)) << "case: " << c.name;
        }
        WriteBytes(path, "first change");
        if (!c.existed) {
            ASSERT_NO_THROW(test::RecordMadeIdentity(first, kProduct)) << c.name;
        }

        FileEntry second = EntryFor(dir + c.second, true);
        ASSERT_NO_THROW(CreateBackup(second, kProduct)) << "case: " << c.name;
        EXPECT_EQ(second.BackupPath, first.BackupPath) << "case: " << c.name;
        WriteBytes(path, "second change");
        EXPECT_EQ(test::RegistryValueNames(kProductKey).size(), 1u) << "case: " << c.name;
        if (c.existed) {
            EXPECT_EQ(test::EntriesOf(dir), (std::vector<std::wstring>{L"a.txt", L"a.txt.back"}))
                << "case: " << c.name;
            // The second set keeps its backups: the one backup is kept now.
            EXPECT_EQ(Recorded(path), dir + L"a.txt.back|1") << "case: " << c.name;
        } else {
            // The entry of the file the first set made, with its identity.
            EXPECT_EQ(Recorded(path).rfind(L"*|#", 0), 0u) << "case: " << c.name;
        }

        test::KeptReports reports;
        Rollback(kProduct, reports);
        if (c.existed) {
            EXPECT_EQ(ReadBytes(path), "original") << "case: " << c.name;
            EXPECT_EQ(test::EntriesOf(dir), std::vector<std::wstring>{L"a.txt"})
                << "case: " << c.name;
        } else {
            EXPECT_FALSE(FileExists(path)) << "case: " << c.name;
        }
        EXPECT_FALSE(test::RegistryKeyExists(kVelmora)) << "case: " << c.name;
    }
}

#ifdef _WIN32
TEST_F(BackupsTest, AFileReachedThroughItsShortNameHasOneEntry) {
    const std::wstring folder = dir_ + L"A folder with a long name";
    test::MakeDirectories(folder);
    const std::wstring path = folder + L"\\settings of the product.ini";
    WriteBytes(path, "original");
    wchar_t shortPath[MAX_PATH] = {};
    const DWORD length = GetShortPathNameW(path.c_str(), shortPath, MAX_PATH);
    ASSERT_GT(length, 0u);
    ASSERT_NE(Narrow(shortPath), Narrow(path));
    FileEntry first = EntryFor(shortPath);
    ASSERT_NO_THROW(CreateBackup(first, kProduct));
    WriteBytes(path, "first change");
    FileEntry second = EntryFor(path);
    ASSERT_NO_THROW(CreateBackup(second, kProduct));
    EXPECT_EQ(second.BackupPath, first.BackupPath);
    // The record names the file by its long name, however it was reached.
    EXPECT_EQ(test::RegistryValueNames(kProductKey).size(), 1u);
    EXPECT_EQ(Narrow(Recorded(path)), Narrow(first.BackupPath));
    test::KeptReports reports;
    Rollback(kProduct, reports);
    EXPECT_EQ(ReadBytes(path), "original");
}
#endif

TEST_F(BackupsTest, AnEarlierEntryStandsOnlyWhileItsBackupExists) {
    // Entries left by an installation that never finished: one whose backup
    // is there holds the older state and stands; one whose backup is gone is
    // replaced by a fresh backup of the file as it is, and so is one whose
    // backup no update of the file could have made (a planted entry).
    const std::wstring kept = dir_ + L"kept.txt";
    const std::wstring lost = dir_ + L"lost.txt";
    const std::wstring planted = dir_ + L"planted.txt";
    WriteBytes(planted, "as it is");
    WriteBytes(dir_ + L"other.txt", "another file");
    test::SetRegistryText(kProductKey, planted, REG_SZ, dir_ + L"other.txt");
    WriteBytes(kept, "changed by the unfinished install");
    WriteBytes(dir_ + L"kept_4.txt.back", "as it was before");
    WriteBytes(lost, "as it is");
    test::SetRegistryText(kProductKey, kept, REG_SZ, dir_ + L"kept_4.txt.back");
    test::SetRegistryText(kProductKey, lost, REG_SZ, dir_ + L"lost_2.txt.back");

    FileEntry a = EntryFor(kept);
    FileEntry b = EntryFor(lost);
    ASSERT_NO_THROW(CreateBackup(a, kProduct));
    ASSERT_NO_THROW(CreateBackup(b, kProduct));
    FileEntry c = EntryFor(planted);
    ASSERT_NO_THROW(CreateBackup(c, kProduct));
    EXPECT_EQ(c.BackupPath, dir_ + L"planted.txt.back");
    WriteBytes(planted, "updated");
    EXPECT_EQ(a.BackupPath, dir_ + L"kept_4.txt.back");
    EXPECT_EQ(b.BackupPath, dir_ + L"lost.txt.back");
    EXPECT_EQ(Recorded(lost), dir_ + L"lost.txt.back");
    WriteBytes(kept, "updated");
    WriteBytes(lost, "updated");

    test::KeptReports reports;
    Rollback(kProduct, reports);
    EXPECT_EQ(ReadBytes(kept), "as it was before");
    EXPECT_EQ(ReadBytes(lost), "as it is");
    EXPECT_EQ(ReadBytes(planted), "as it is");
    EXPECT_EQ(test::EntriesOf(dir_),
              (std::vector<std::wstring>{L"kept.txt", L"lost.txt", L"other.txt", L"planted.txt"}));
}

TEST_F(BackupsTest, KeptBackupIsMarkedInTheRecordOnly) {
    const std::wstring path = dir_ + L"kept.txt";
    WriteBytes(path, "original");
    FileEntry entry = EntryFor(path, true);
    ASSERT_NO_THROW(CreateBackup(entry, kProduct));
    EXPECT_EQ(entry.BackupPath, dir_ + L"kept.txt.back");
    EXPECT_EQ(test::RegistryText(kProductKey, path),
              dir_ + L"kept.txt.back|1|=" + Sha256Hex(Sha256Of("original", 8)));
    // Restoring on the spot uses the path alone and gives the content back.
    Update(path, "changed");
    test::KeptReports reports;
    RestoreFile(entry, kProduct, reports);
    EXPECT_EQ(ReadBytes(path), "original");
    EXPECT_FALSE(FileExists(entry.BackupPath));
    // The file is as it was: nothing is left for rollback.
    EXPECT_TRUE(test::RegistryValueNames(kProductKey).empty());
}

// A backup that holds other bytes than the update backed up (planted under
// the backup's name, or changed since) is not given back: rollback leaves
// the file as the update left it and the backup as it is, says so (4129) and
// forgets the entry. An entry of an earlier version, which keeps no digest,
// has its backup given back by its name's checks alone, as before.
TEST_F(BackupsTest, RollbackGivesBackOnlyTheBytesBackedUp) {
    for (const bool digestKept : {true, false}) {
        const std::string name = digestKept ? "digest kept" : "an earlier entry without a digest";
        test::DeleteRegistryTree(kVelmora);
        const std::wstring path = dir_ + (digestKept ? L"new.txt" : L"old.txt");
        WriteBytes(path, "original");
        FileEntry entry = EntryFor(path);
        ASSERT_NO_THROW(CreateBackup(entry, kProduct)) << name;
        Update(path, "updated");
        WriteBytes(entry.BackupPath, "planted");
        if (!digestKept) {
            ASSERT_TRUE(WriteRecordEntry(path, Recorded(path), kProduct)) << name;
        }

        test::KeptReports reports;
        Rollback(kProduct, reports);
        EXPECT_EQ(reports.Numbers(),
                  digestKept ? std::vector<std::int32_t>{4129} : std::vector<std::int32_t>{})
            << name;
        EXPECT_TRUE(test::RegistryValueNames(kProductKey).empty()) << name;
        EXPECT_EQ(ReadBytes(path), digestKept ? "updated" : "planted") << name;
        EXPECT_EQ(FileExists(entry.BackupPath), digestKept) << name;
    }
}

TEST_F(BackupsTest, DirectoryOf248CharactersGetsTheLongPathPrefix) {
    std::wstring dir = dir_;
    while (dir.size() < 250) dir += L"long-directory-name\\";
    dir.pop_back();  // no trailing backslash: the directory alone is measured
    ASSERT_GE(dir.size(), 248u);
    test::MakeDirectories(dir);
    // The test folder's clean-up may not reach this deep under Wine; a backup
    // left by an earlier run would take the first name.
    DeleteFileW((L"\\\\?\\" + dir + L"\\f.txt.back").c_str());
    const std::wstring path = dir + L"\\f.txt";
    WriteBytes(path, "deep");
    FileEntry entry = EntryFor(path);
    ASSERT_NO_THROW(CreateBackup(entry, kProduct));
    EXPECT_EQ(Narrow(entry.BackupPath), Narrow(L"\\\\?\\" + dir + L"\\f.txt.back"));
    EXPECT_EQ(Recorded(path), entry.BackupPath);
    EXPECT_EQ(ReadBytes(dir + L"\\f.txt.back"), "deep");

    Update(path, "changed");
    test::KeptReports reports;
    Rollback(kProduct, reports);
    EXPECT_EQ(ReadBytes(path), "deep");
    EXPECT_FALSE(FileExists(dir + L"\\f.txt.back"));
}

TEST_F(BackupsTest, RollbackRestoresChangedFilesAndDeletesCreatedOnes) {
    const std::wstring changed = dir_ + L"changed.txt";
    const std::wstring readOnly = dir_ + L"readonly.ini";
    const std::wstring created = dir_ + L"created.txt";
    WriteBytes(changed, "changed before");
    WriteBytes(readOnly, "read-only before");
    SetReadOnly(readOnly, true);

    FileEntry a = EntryFor(changed);
    FileEntry b = EntryFor(readOnly);
    FileEntry c = EntryFor(created);
    ASSERT_NO_THROW(CreateBackup(a, kProduct));
    ASSERT_NO_THROW(CreateBackup(b, kProduct));
    ASSERT_NO_THROW(RecordCreatedFile(c, kProduct));
    EXPECT_EQ(c.BackupPath, L"*");
    EXPECT_EQ(Recorded(created), L"*");
    Update(changed, "changed after");
    Update(readOnly, "read-only after");
    WriteBytes(created, "new");
    ASSERT_NO_THROW(test::RecordMadeIdentity(c, kProduct));

    test::KeptReports reports;
    Rollback(kProduct, reports);

    EXPECT_EQ(ReadBytes(changed), "changed before");
    EXPECT_EQ(ReadBytes(readOnly), "read-only before");
#ifndef _WIN32
    // Windows gives a copied file the attributes of its source, so the file is
    // read-only again like its backup. Wine 8 does so for a new target only:
    // a target it overwrites keeps its own (here cleared) attributes.
    EXPECT_TRUE(IsReadOnly(readOnly));
#endif
    EXPECT_FALSE(FileExists(created));
    // Every backup is gone, the read-only one included.
    EXPECT_EQ(test::EntriesOf(dir_), (std::vector<std::wstring>{L"changed.txt", L"readonly.ini"}));
    EXPECT_FALSE(test::RegistryKeyExists(kVelmora));
}

// A created-file entry that kept the made file's identity has that file
// alone deleted by rollback. Another file under its name, put in its place
// since or named by an entry the update did not write (outside any set's
// folder, with another file's identity or none that reads), is left as it
// is and reported (4136); its entry goes.
TEST_F(BackupsTest, RollbackDeletesOnlyTheCreatedFileItMade) {
    enum class Planting { None, Replaced, AnotherFilesIdentity, NoIdentity };
    const struct {
        const char* name;
        Planting planting;
    } cases[] = {
        {"the file it made", Planting::None},
        {"a file put in its place since", Planting::Replaced},
        {"an entry with another file's identity", Planting::AnotherFilesIdentity},
        {"an entry whose identity does not read", Planting::NoIdentity},
    };
    for (const auto& c : cases) {
        test::DeleteRegistryTree(kProductKey);
        const std::wstring dir = test::NewTestDirectory();
        const std::wstring path = dir + L"new.txt";
        WriteBytes(path, "made");
        WriteBytes(dir + L"other.txt", "other");
        std::wstring createdAs = test::CreatedAsOf(path);
        ASSERT_FALSE(createdAs.empty()) << c.name;
        if (c.planting == Planting::Replaced) {
            // Made beside it first, so it cannot be given the made file's index.
            WriteBytes(dir + L"replacement.txt", "replacement");
            test::MovePath(dir + L"replacement.txt", path);
        }
        if (c.planting == Planting::AnotherFilesIdentity) {
            createdAs = test::CreatedAsOf(dir + L"other.txt");
        }
        if (c.planting == Planting::NoIdentity) createdAs = L"anything";
        test::SetRegistryText(kProductKey, path, REG_SZ, L"*|#" + createdAs);

        test::KeptReports reports;
        Rollback(kProduct, reports);
        if (c.planting == Planting::None) {
            EXPECT_FALSE(FileExists(path)) << c.name;
            EXPECT_TRUE(reports.Numbers().empty()) << c.name;
        } else {
            EXPECT_EQ(ReadBytes(path), c.planting == Planting::Replaced ? "replacement" : "made")
                << c.name;
            EXPECT_EQ(reports.Numbers(), std::vector<std::int32_t>{4136}) << c.name;
        }
        EXPECT_EQ(ReadBytes(dir + L"other.txt"), "other") << c.name;
        EXPECT_FALSE(test::RegistryKeyExists(kProductKey)) << c.name;
    }
}

TEST_F(BackupsTest, RollbackWithAMissingBackupLeavesTheFileAndRemovesTheRecord) {
    const std::wstring path = dir_ + L"a.txt";
    WriteBytes(path, "before");
    FileEntry entry = EntryFor(path);
    ASSERT_NO_THROW(CreateBackup(entry, kProduct));
    Update(path, "after");
    test::RemoveFile(entry.BackupPath);
    test::KeptReports reports;
    Rollback(kProduct, reports);
    EXPECT_EQ(ReadBytes(path), "after");
    EXPECT_FALSE(test::RegistryKeyExists(kProductKey));
}

TEST_F(BackupsTest, CommitDeletesBackupsNotKeptAndLeavesFiles) {
    const std::wstring plain = dir_ + L"plain.txt";
    const std::wstring kept = dir_ + L"kept.txt";
    const std::wstring readOnly = dir_ + L"readonly.txt";
    const std::wstring created = dir_ + L"created.txt";
    WriteBytes(plain, "p");
    WriteBytes(kept, "k");
    WriteBytes(readOnly, "r");
    SetReadOnly(readOnly, true);
    FileEntry a = EntryFor(plain);
    FileEntry b = EntryFor(kept, true);
    FileEntry c = EntryFor(readOnly);
    FileEntry d = EntryFor(created);
    ASSERT_NO_THROW(CreateBackup(a, kProduct));
    ASSERT_NO_THROW(CreateBackup(b, kProduct));
    ASSERT_NO_THROW(CreateBackup(c, kProduct));
    ASSERT_NO_THROW(RecordCreatedFile(d, kProduct));
    WriteBytes(created, "new");

    test::KeptReports reports;
    Commit(kProduct, reports);

    EXPECT_EQ(test::EntriesOf(dir_),
              (std::vector<std::wstring>{L"created.txt", L"kept.txt", L"kept.txt.back",
                                         L"plain.txt", L"readonly.txt"}));
    EXPECT_FALSE(test::RegistryKeyExists(kVelmora));
}

// A created-file entry that the record already holds for a file the update
// finds and changes stands only when it names that very file (the identity an
// earlier set's create kept). Another one (planted, or without an identity)
// gives way to a backup, so rollback gives the original back instead of
// leaving it changed.
TEST_F(BackupsTest, ACreatedFileEntryStandsOnlyForTheFileItMade) {
    const std::wstring path = dir_ + L"a.txt";
    const struct {
        const char* name;
        bool ownIdentity;
        const wchar_t* createdAs;
        bool stands;
    } cases[] = {
        {"the file an earlier set made", true, L"", true},
        {"no identity", false, L"", false},
        {"another file's identity", false, L"00000000-0000000000000000", false},
    };
    for (const auto& c : cases) {
        test::DeleteRegistryTree(kVelmora);
        WriteBytes(path, "original");
        FileEntry earlier = EntryFor(path);
        if (c.ownIdentity) {
            ASSERT_NO_THROW(RecordCreatedFile(earlier, kProduct)) << c.name;
            ASSERT_NO_THROW(test::RecordMadeIdentity(earlier, kProduct)) << c.name;
        } else {
            ASSERT_TRUE(
                WriteRecordEntry(path, RecordDataOf(L"*", false, L"", c.createdAs), kProduct))
                << c.name;
        }
        FileEntry entry = EntryFor(path);
        {
            std::wstring leadsTo;
            ASSERT_EQ(CheckForLinks(path, std::wstring(), leadsTo), LinkCheck::NoLink) << c.name;
            HeldFile held;
            ASSERT_EQ(held.Open(path, leadsTo), HeldOpen::Held) << c.name;
            const std::vector<unsigned char> none;
            ASSERT_NO_THROW(CreateBackup(entry, kProduct, OriginalFile{held, none, false}))
                << c.name;
        }
        EXPECT_EQ(entry.BackupPath == L"*", c.stands) << c.name;
        WriteBytes(path, "changed");
        test::KeptReports reports;
        Rollback(kProduct, reports);
        if (c.stands) {
            EXPECT_FALSE(FileExists(path)) << c.name;
        } else {
            EXPECT_EQ(ReadBytes(path), "original") << c.name;
        }
        EXPECT_FALSE(test::RegistryKeyExists(kVelmora)) << c.name;
    }
}

TEST_F(BackupsTest, ProductWithoutRecordChangesNothing) {
    WriteBytes(dir_ + L"a.txt.back", "stray");
    test::KeptReports reports;
    Rollback(kProduct, reports);
    Commit(kProduct, reports);
    EXPECT_TRUE(FileExists(dir_ + L"a.txt.back"));
    EXPECT_FALSE(test::RegistryKeyExists(kVelmora));
}

TEST_F(BackupsTest, ACopyThatNoNameCuresFailsWithoutRecord) {
    FileEntry entry = EntryFor(dir_ + L"missing.txt");
    EXPECT_THROW(CreateBackup(entry, kProduct), Exception);
    EXPECT_TRUE(entry.BackupPath.empty());
    EXPECT_TRUE(test::EntriesOf(dir_).empty());
    EXPECT_FALSE(test::RegistryKeyExists(kProductKey));
}

TEST_F(BackupsTest, ALockedFileGetsNoBackupAndNoRecord) {
    const std::wstring path = dir_ + L"locked.txt";
    WriteBytes(path, "locked");
    // Opened with share mode 0, as the update's own reads and writes open it.
    const HANDLE lock = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    FileEntry entry = EntryFor(path);
    EXPECT_THROW(CreateBackup(entry, kProduct), Exception);
    CloseHandle(lock);
    EXPECT_TRUE(entry.BackupPath.empty());
    EXPECT_EQ(test::EntriesOf(dir_), std::vector<std::wstring>{L"locked.txt"});
    EXPECT_FALSE(test::RegistryKeyExists(kProductKey));
}

TEST_F(BackupsTest, RestoreOfAnEntryWithoutBackupDoesNothing) {
    const std::wstring path = dir_ + L"a.txt";
    WriteBytes(path, "as is");
    test::KeptReports reports;
    RestoreFile(EntryFor(path), kProduct, reports);
    EXPECT_EQ(ReadBytes(path), "as is");
}

}  // namespace
}  // namespace morvane
