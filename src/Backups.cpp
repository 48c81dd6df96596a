#include "Backups.h"

#include <vector>

#include "TxtManager.h"
#include "filesystem/PathUtils.h"
#include "filesystem/Win32Api.h"
#include "registry/BackupStore.h"

namespace morvane {
namespace {

// The created-file marker of the record and of FileEntry::BackupPath.
const wchar_t* const kCreatedFileMarker = L"*";

// How many names CreateBackup tries before it gives up. Far more than any
// directory holds backups of one file; it only keeps a broken directory from
// holding the update for ever.
constexpr int kBackupNameCandidates = 10000;

std::wstring BackupCandidate(const std::wstring& directory, const std::wstring& stem,
                             const std::wstring& extension, int number) {
    std::wstring candidate = directory;
    AppendBackslash(candidate);
    candidate += stem;
    if (number > 0) candidate += L"_" + std::to_wstring(number);
    candidate += L".";
    candidate += extension;
    candidate += L".back";
    return candidate;
}

// A copy that failed because something already has the candidate's name: the
// next number cures it. Any other failure no name cures.
bool NameTaken(const std::wstring& candidate, DWORD error) {
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return true;
    return GetFileAttributesW(candidate.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ClearReadOnly(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0) {
        return true;
    }
    return SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY) != FALSE;
}

bool IsBackupPath(const std::wstring& backupPath) {
    return !backupPath.empty() && backupPath != kCreatedFileMarker;
}

}  // namespace

bool DeleteBackupFile(const std::wstring& path) {
    ClearReadOnly(path);
    return DeleteFileW(path.c_str()) != FALSE;
}

bool CreateBackup(FileEntry& entry, const std::wstring& productCode) {
    // The backup's folder is cut from the path's text: a path that depends on
    // the current directory or drive would put it somewhere else entirely.
    if (!IsFullyQualifiedPath(entry.Path)) return false;
    const std::wstring path = NormalizePath(entry.Path);
    const std::wstring stem = FileStemOf(path);
    const std::wstring extension = FileExtensionOf(path);
    // The long-path prefix depends on the directory alone, not on the name.
    const std::wstring directory = ToLongPath(ParentDirectory(path));

    std::wstring backup;
    for (int number = 0; backup.empty(); ++number) {
        if (number == kBackupNameCandidates) return false;
        const std::wstring candidate = BackupCandidate(directory, stem, extension, number);
        // The source is the path as given: it names the file the update reads.
        if (CopyFileW(entry.Path.c_str(), candidate.c_str(), TRUE)) {
            backup = candidate;
        } else if (!NameTaken(candidate, GetLastError())) {
            return false;
        }
    }

    const std::wstring data = entry.KeepBackup ? backup + L"|1" : backup;
    // Without its record entry a backup is of no use to rollback, and a file
    // changed without one could not be restored.
    if (!WriteRecord(entry.Path, data, productCode)) {
        DeleteBackupFile(backup);
        return false;
    }
    entry.BackupPath = backup;
    return true;
}

bool RecordCreatedFile(FileEntry& entry, const std::wstring& productCode) {
    if (!WriteRecord(entry.Path, kCreatedFileMarker, productCode)) return false;
    entry.BackupPath = kCreatedFileMarker;
    return true;
}

void RestoreFile(const FileEntry& entry) {
    if (entry.BackupPath == kCreatedFileMarker) {
        DeleteFileW(entry.Path.c_str());
        return;
    }
    if (entry.BackupPath.empty()) return;
    ClearReadOnly(entry.Path);
    if (CopyFileW(entry.BackupPath.c_str(), entry.Path.c_str(), FALSE)) {
        DeleteBackupFile(entry.BackupPath);
    }
}

void Rollback(const std::wstring& productCode) {
    std::vector<FileEntry> entries;
    ReadAllRecords(productCode, entries);
    for (const FileEntry& entry : entries) RestoreFile(entry);
    RemoveBackupRecord(productCode);
}

void DeleteBackups(const std::wstring& productCode) {
    std::vector<FileEntry> entries;
    ReadAllRecords(productCode, entries);
    for (const FileEntry& entry : entries) {
        if (!entry.KeepBackup && IsBackupPath(entry.BackupPath)) {
            DeleteBackupFile(entry.BackupPath);
        }
    }
}

void Rollback(const TxtManager& manager) { Rollback(manager.ProductCode); }

void DeleteBackups(const TxtManager& manager) { DeleteBackups(manager.ProductCode); }

}  // namespace morvane
