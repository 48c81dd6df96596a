#include "backup/BackupRecord.h"

#include "filesystem/PathUtils.h"

namespace morvane {

const wchar_t* const kBackupStoreBasePath = L"Software\\Velmora\\Ostrakit\\Morvane Config\\";
const wchar_t* const kCreatedFileMarker = L"*";
const wchar_t* const kKeepMarker = L"|1";

namespace {

const wchar_t* const kBackupSuffix = L".back";

}  // namespace

std::wstring ProductKeyPath(const std::wstring& productCode) {
    return kBackupStoreBasePath + productCode;
}

std::vector<RecordKeyToRemove> RecordKeysToRemove(const std::wstring& productCode) {
    // "Morvane Config" is Morvane's alone; the two keys above it may hold
    // another program's values, and stay then.
    return {
        {L"Software\\Velmora\\Ostrakit\\Morvane Config", productCode, true},
        {L"Software\\Velmora\\Ostrakit", L"Morvane Config", true},
        {L"Software\\Velmora", L"Ostrakit", false},
        {L"Software", L"Velmora", false},
    };
}

bool IsBackupPath(const std::wstring& backupPath) {
    return !backupPath.empty() && backupPath != kCreatedFileMarker;
}

std::wstring RecordDataOf(const std::wstring& backupPath, bool keep) {
    return keep && IsBackupPath(backupPath) ? backupPath + kKeepMarker : backupPath;
}

FileEntry RecordEntryOf(const std::wstring& name, const std::wstring& data) {
    std::vector<std::wstring> pieces;
    SplitText(L"|", data, pieces);
    FileEntry entry;
    entry.Path = name;
    // Empty data gives no pieces: the entry then names no backup.
    if (!pieces.empty()) entry.BackupPath = pieces.front();
    entry.KeepBackup = pieces.size() > 1;
    return entry;
}

std::wstring BackupNameOf(const std::wstring& path, int number) {
    // The long-path prefix depends on the directory alone, not on the name.
    std::wstring candidate = ToLongPath(ParentDirectory(path));
    AppendBackslash(candidate);
    candidate += FileStemOf(path);
    if (number > 0) candidate += L"_" + std::to_wstring(number);
    candidate += L".";
    candidate += FileExtensionOf(path);
    candidate += kBackupSuffix;
    return candidate;
}

}  // namespace morvane
