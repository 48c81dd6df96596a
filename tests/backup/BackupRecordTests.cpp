// The record's data: what a file's entry holds, and what reading it back
// gives, for every kind of BackupPath.
#include <gtest/gtest.h>

#include <string>

#include "backup/BackupRecord.h"
#include "support/TestFiles.h"

namespace morvane {
namespace {

using test::Narrow;

TEST(BackupRecord, DataCarriesTheKeepMarkerOnlyAfterABackupAndReadsBack) {
    const struct {
        const char* name;
        std::wstring backupPath;
        bool keep;
        std::wstring data;
    } cases[] = {
        {"backup", L"C:\\app\\a.txt.back", false, L"C:\\app\\a.txt.back"},
        {"kept backup", L"C:\\app\\a.txt.back", true, L"C:\\app\\a.txt.back|1"},
        {"created file", L"*", false, L"*"},
        // A created file has no backup to keep: the marker stays alone.
        {"created file in a keeping set", L"*", true, L"*"},
        {"no backup", L"", true, L""},
    };
    for (const auto& c : cases) {
        const std::wstring data = RecordDataOf(c.backupPath, c.keep);
        EXPECT_EQ(Narrow(data), Narrow(c.data)) << "case: " << c.name;
        const FileEntry entry = RecordEntryOf(L"C:\\app\\a.txt", data);
        EXPECT_EQ(Narrow(entry.Path), "C:\\app\\a.txt") << "case: " << c.name;
        EXPECT_EQ(Narrow(entry.BackupPath), Narrow(c.backupPath)) << "case: " << c.name;
        EXPECT_EQ(entry.KeepBackup, c.keep && IsBackupPath(c.backupPath)) << "case: " << c.name;
        EXPECT_FALSE(entry.Encoding.has_value()) << "case: " << c.name;
    }
}

// A created-file entry keeps the made file's identity beside where it led,
// and reads both back; the identity reads back only in the form it is
// written in, so that an entry with anything else there matches no file.
TEST(BackupRecord, ACreatedFileEntryKeepsTheMadeFilesIdentity) {
    const FileIdentity made{0x0A1B2C3Du, 0x0001000200030004ull};
    const std::wstring createdAs = CreatedAsText(made);
    EXPECT_EQ(Narrow(createdAs), "0A1B2C3D-0001000200030004");
    const std::wstring data = RecordDataOf(L"*", true, L"D:\\real\\a.txt", createdAs);
    EXPECT_EQ(Narrow(data), "*|#0A1B2C3D-0001000200030004|>D:\\real\\a.txt");
    const FileEntry entry = RecordEntryOf(L"C:\\app\\a.txt", data);
    EXPECT_EQ(Narrow(entry.BackupPath), "*");
    EXPECT_FALSE(entry.KeepBackup);
    EXPECT_EQ(Narrow(entry.LeadsTo), "D:\\real\\a.txt");
    EXPECT_EQ(Narrow(entry.CreatedAs), Narrow(createdAs));
    FileIdentity read;
    ASSERT_TRUE(IdentityOfCreatedAs(entry.CreatedAs, read));
    EXPECT_TRUE(read == made);
    // A backup never carries an identity.
    EXPECT_EQ(Narrow(RecordDataOf(L"C:\\app\\a.txt.back", false, L"", createdAs)),
              "C:\\app\\a.txt.back");
    EXPECT_TRUE(IdentityOfCreatedAs(L"0a1b2c3d-0001000200030004", read));
    for (const wchar_t* text : {L"", L"0A1B2C3D", L"0A1B2C3D-000100020003000",
                                L"0A1B2C3D-00010002000300045", L"0A1B2C3D+0001000200030004",
                                L"0A1B2C3G-0001000200030004", L" A1B2C3D-0001000200030004"}) {
        EXPECT_FALSE(IdentityOfCreatedAs(text, read)) << Narrow(text);
    }
}

// A backup's entry keeps the digest of the bytes it holds beside its keep
// marker and where its file led, and reads all three back; the keep marker
// is not taken from it. A created-file entry never carries one.
TEST(BackupRecord, ABackupEntryKeepsTheDigestOfItsBytes) {
    const std::wstring holds(64, L'a');
    const std::wstring data =
        RecordDataOf(L"C:\\app\\a.txt.back", false, L"D:\\real\\a.txt", std::wstring(), holds);
    EXPECT_EQ(Narrow(data), "C:\\app\\a.txt.back|=" + std::string(64, 'a') + "|>D:\\real\\a.txt");
    const FileEntry entry = RecordEntryOf(L"C:\\app\\a.txt", data);
    EXPECT_EQ(Narrow(entry.BackupPath), "C:\\app\\a.txt.back");
    EXPECT_FALSE(entry.KeepBackup);
    EXPECT_EQ(Narrow(entry.BackupHolds), Narrow(holds));
    EXPECT_EQ(Narrow(entry.LeadsTo), "D:\\real\\a.txt");
    EXPECT_TRUE(RecordEntryOf(L"C:\\app\\a.txt", RecordDataOf(L"C:\\app\\a.txt.back", true, L"",
                                                              std::wstring(), holds))
                    .KeepBackup);
    EXPECT_EQ(Narrow(RecordDataOf(L"*", false, L"", std::wstring(), holds)), "*");
}

// An entry that borrows an earlier installation's kept backup carries the
// keep marker and then "|+", and reads back as borrowed and kept. An earlier
// version, which takes any part it does not know for the keep marker, reads
// it as kept. Only a backup's entry borrows; "+" elsewhere than right behind
// the path's markers is not the marker.
TEST(BackupRecord, ABorrowedBackupIsKeptAndReadsBackAsBorrowed) {
    const std::wstring holds(64, L'b');
    FileEntry borrowed;
    borrowed.BackupPath = L"C:\\app\\a_1.txt.back";
    borrowed.BackupHolds = holds;
    borrowed.LeadsTo = L"D:\\real\\a.txt";
    borrowed.BorrowsBackup = true;
    const struct {
        const char* name;
        std::wstring data;
        bool borrows;
        bool keep;
    } cases[] = {
        {"written", RecordDataOf(borrowed), true, true},
        {"the keep marker after it", L"C:\\app\\a.txt.back|+|1", true, true},
        {"a created file", L"*|+", false, true},
        {"another part", L"C:\\app\\a.txt.back|++", false, true},
    };
    EXPECT_EQ(Narrow(cases[0].data),
              "C:\\app\\a_1.txt.back|1|+|=" + std::string(64, 'b') + "|>D:\\real\\a.txt");
    for (const auto& c : cases) {
        const FileEntry entry = RecordEntryOf(L"C:\\app\\a.txt", c.data);
        EXPECT_EQ(entry.BorrowsBackup, c.borrows) << "case: " << c.name;
        EXPECT_EQ(entry.KeepBackup, c.keep) << "case: " << c.name;
    }
    const FileEntry read = RecordEntryOf(L"C:\\app\\a.txt", cases[0].data);
    EXPECT_EQ(Narrow(read.BackupPath), "C:\\app\\a_1.txt.back");
    EXPECT_EQ(Narrow(read.BackupHolds), Narrow(holds));
    EXPECT_EQ(Narrow(read.LeadsTo), "D:\\real\\a.txt");
    EXPECT_EQ(Narrow(RecordDataOf(read)), Narrow(cases[0].data));
    // A created-file entry never borrows.
    FileEntry created;
    created.BackupPath = L"*";
    created.BorrowsBackup = true;
    EXPECT_EQ(Narrow(RecordDataOf(created)), "*");
}

// Rollback and commit trust an entry's backup only when BackupNameOf could
// have named it from the file's name.
TEST(BackupRecord, ABackupNameIsKnownOnlyInTheFilesFolderAndFromItsName) {
    const struct {
        const wchar_t* file;
        const wchar_t* backup;
        bool expected;
    } cases[] = {
        {L"C:\\app\\a.txt", L"C:\\app\\a.txt.back", true},
        {L"C:\\app\\a.txt", L"C:\\app\\a_1.txt.back", true},
        {L"C:\\app\\a.txt", L"c:\\APP\\A_9999.TXT.BACK", true},
        {L"C:\\app\\a.b.c", L"C:\\app\\a.b_1.c.back", true},
        {L"C:\\app\\README", L"C:\\app\\README_2..back", true},
        {L"C:\\app\\.profile", L"C:\\app\\_1.profile.back", true},
        {L"C:\\app\\a.txt", L"\\\\?\\C:\\app\\a.txt.back", true},
        // No number 0, no leading zero, digits only.
        {L"C:\\app\\a.txt", L"C:\\app\\a_0.txt.back", false},
        {L"C:\\app\\a.txt", L"C:\\app\\a_01.txt.back", false},
        {L"C:\\app\\a.txt", L"C:\\app\\a_x.txt.back", false},
        {L"C:\\app\\a.txt", L"C:\\app\\a_.txt.back", false},
        // Another file's name, the file itself, another folder.
        {L"C:\\app\\a.txt", L"C:\\app\\b.txt.back", false},
        {L"C:\\app\\a.txt", L"C:\\app\\a.txt", false},
        {L"C:\\app\\a.txt", L"C:\\app\\a.txt.back.back", false},
        {L"C:\\app\\a.txt", L"C:\\app\\sub\\a.txt.back", false},
        {L"C:\\app\\a.txt", L"C:\\Windows\\a.txt.back", false},
        {L"C:\\app\\sub\\a.txt", L"C:\\app\\a.txt.back", false},
    };
    for (const auto& c : cases) {
        const BackupNameMatch expected =
            c.expected ? BackupNameMatch::Made : BackupNameMatch::Foreign;
        EXPECT_EQ(MatchBackupName(c.file, c.backup), expected)
            << Narrow(c.file) << " / " << Narrow(c.backup);
    }
    // Every name the naming gives is known.
    for (const int number : {0, 1, 17}) {
        EXPECT_EQ(MatchBackupName(L"C:\\app\\x.y.txt", BackupNameOf(L"C:\\app\\x.y.txt", number)),
                  BackupNameMatch::Made);
    }
}

}  // namespace
}  // namespace morvane
