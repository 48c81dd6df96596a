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

}  // namespace
}  // namespace morvane
