#include "backup/BackupRecord.h"

#include "filesystem/LongPathName.h"
#include "filesystem/PathCompare.h"
#include "filesystem/PathUtils.h"

namespace morvane {

const wchar_t* const kBackupStoreBasePath = L"Software\\Velmora\\Ostrakit\\Morvane Config\\";
const wchar_t* const kCreatedFileMarker = L"*";
const wchar_t* const kKeepMarker = L"|1";

namespace {

const wchar_t* const kBackupSuffix = L".back";
// Before where the file led, in an entry's data.
const wchar_t* const kLeadsToMarker = L"|>";

bool IsDecimalNumberFromOne(const std::wstring& text) {
    if (text.empty() || text[0] == L'0') return false;
    for (const wchar_t unit : text) {
        if (unit < L'0' || unit > L'9') return false;
    }
    return true;
}

// Whether `name` begins (`atEnd` false) or ends with `part`, letter case
// aside.
PathComparison HasPart(const std::wstring& name, const std::wstring& part, bool atEnd) {
    if (name.size() < part.size()) return PathComparison::Different;
    return ComparePaths(name.substr(atEnd ? name.size() - part.size() : 0, part.size()), part);
}

BackupNameMatch MatchOf(PathComparison comparison) {
    return comparison == PathComparison::Unknown ? BackupNameMatch::Unknown
                                                 : BackupNameMatch::Foreign;
}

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

std::wstring RecordDataOf(const std::wstring& backupPath, bool keep, const std::wstring& leadsTo) {
    std::wstring data = keep && IsBackupPath(backupPath) ? backupPath + kKeepMarker : backupPath;
    if (!leadsTo.empty()) data += kLeadsToMarker + leadsTo;
    return data;
}

FileEntry RecordEntryOf(const std::wstring& name, const std::wstring& data) {
    std::vector<std::wstring> pieces;
    SplitText(L"|", data, pieces);
    FileEntry entry;
    entry.Path = name;
    // Empty data gives no pieces: the entry then names no backup.
    if (!pieces.empty()) entry.BackupPath = pieces.front();
    // No path holds a "|", so each part after the first is a marker.
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        if (!pieces[i].empty() && pieces[i][0] == L'>') {
            entry.LeadsTo = pieces[i].substr(1);
        } else {
            entry.KeepBackup = true;
        }
    }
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

BackupNameMatch MatchBackupName(const std::wstring& path, const std::wstring& backupPath) {
    std::wstring file;
    std::wstring backup;
    if (!LongPathName(path, file) || !LongPathName(backupPath, backup)) {
        return BackupNameMatch::Unknown;
    }
    file = WithoutLongPathPrefix(file);
    backup = WithoutLongPathPrefix(backup);
    const PathComparison folder = ComparePaths(ParentDirectory(file), ParentDirectory(backup));
    if (folder != PathComparison::Same) return MatchOf(folder);
    const std::wstring name = FileNameOf(backup);
    const std::wstring stem = FileStemOf(file);
    const std::wstring end = L"." + FileExtensionOf(file) + kBackupSuffix;
    if (name.size() < stem.size() + end.size()) return BackupNameMatch::Foreign;
    for (const PathComparison part : {HasPart(name, stem, false), HasPart(name, end, true)}) {
        if (part != PathComparison::Same) return MatchOf(part);
    }
    // Between them: nothing (the first name), or "_" and the number.
    const std::wstring between = name.substr(stem.size(), name.size() - stem.size() - end.size());
    const bool numbered =
        !between.empty() && between[0] == L'_' && IsDecimalNumberFromOne(between.substr(1));
    return between.empty() || numbered ? BackupNameMatch::Made : BackupNameMatch::Foreign;
}

}  // namespace morvane
