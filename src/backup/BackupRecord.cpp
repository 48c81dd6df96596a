#include "backup/BackupRecord.h"

#include <cstdint>

#include "filesystem/LongPathName.h"
#include "filesystem/PathCompare.h"
#include "filesystem/PathUtils.h"

namespace morvane {

const wchar_t* const kBackupStoreBasePath = L"Software\\Velmora\\Ostrakit\\Morvane Config\\";
const wchar_t* const kCreatedFileMarker = L"*";
const wchar_t* const kKeepMarker = L"|1";
const wchar_t* const kBorrowedMarker = L"|+";

namespace {

const wchar_t* const kBackupSuffix = L".back";
// Before where the file led, in an entry's data.
const wchar_t* const kLeadsToMarker = L"|>";
// Before the identity of a file the update made.
const wchar_t* const kCreatedAsMarker = L"|#";
// Before the SHA-256 of the bytes a backup holds.
const wchar_t* const kHoldsMarker = L"|=";
constexpr std::size_t kVolumeDigits = 8;
constexpr std::size_t kIndexDigits = 16;

std::wstring HexDigits(std::uint64_t value, std::size_t count) {
    std::wstring digits(count, L'0');
    for (std::size_t i = count; i-- > 0; value >>= 4) {
        digits[i] = L"0123456789ABCDEF"[value & 0xF];
    }
    return digits;
}

// `count` hexadecimal digits from `at`, either case; false for anything else.
bool ReadHexDigits(const std::wstring& text, std::size_t at, std::size_t count,
                   std::uint64_t& value) {
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const wchar_t unit = text[i];
        unsigned digit = 0;
        if (unit >= L'0' && unit <= L'9') {
            digit = static_cast<unsigned>(unit - L'0');
        } else if (unit >= L'A' && unit <= L'F') {
            digit = static_cast<unsigned>(unit - L'A') + 10;
        } else if (unit >= L'a' && unit <= L'f') {
            digit = static_cast<unsigned>(unit - L'a') + 10;
        } else {
            return false;
        }
        value = (value << 4) | digit;
    }
    return true;
}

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

std::wstring RecordDataOf(const std::wstring& backupPath, bool keep, const std::wstring& leadsTo,
                          const std::wstring& createdAs, const std::wstring& holds) {
    FileEntry entry;
    entry.BackupPath = backupPath;
    entry.KeepBackup = keep;
    entry.LeadsTo = leadsTo;
    entry.CreatedAs = createdAs;
    entry.BackupHolds = holds;
    return RecordDataOf(entry);
}

std::wstring RecordDataOf(const FileEntry& entry) {
    const std::wstring& backupPath = entry.BackupPath;
    const bool backup = IsBackupPath(backupPath);
    std::wstring data = backupPath;
    // A borrowed backup is a kept one: an earlier version, which reads any
    // marker it does not know as the keep marker, keeps it at commit too.
    if (backup && (entry.KeepBackup || entry.BorrowsBackup)) data += kKeepMarker;
    if (backup && entry.BorrowsBackup) data += kBorrowedMarker;
    if (!entry.CreatedAs.empty() && backupPath == kCreatedFileMarker)
        data += kCreatedAsMarker + entry.CreatedAs;
    if (!entry.BackupHolds.empty() && backup) data += kHoldsMarker + entry.BackupHolds;
    if (!entry.LeadsTo.empty()) data += kLeadsToMarker + entry.LeadsTo;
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
        if (!pieces[i].empty() && pieces[i][0] == kLeadsToMarker[1]) {
            entry.LeadsTo = pieces[i].substr(1);
        } else if (!pieces[i].empty() && pieces[i][0] == kCreatedAsMarker[1]) {
            entry.CreatedAs = pieces[i].substr(1);
        } else if (!pieces[i].empty() && pieces[i][0] == kHoldsMarker[1]) {
            entry.BackupHolds = pieces[i].substr(1);
        } else if (pieces[i] == kBorrowedMarker + 1 && IsBackupPath(entry.BackupPath)) {
            entry.BorrowsBackup = true;
            entry.KeepBackup = true;
        } else {
            entry.KeepBackup = true;
        }
    }
    return entry;
}

std::wstring CreatedAsText(const FileIdentity& identity) {
    return HexDigits(identity.volume, kVolumeDigits) + L"-" +
           HexDigits(identity.index, kIndexDigits);
}

bool IdentityOfCreatedAs(const std::wstring& text, FileIdentity& identity) {
    if (text.size() != kVolumeDigits + 1 + kIndexDigits || text[kVolumeDigits] != L'-') {
        return false;
    }
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    if (!ReadHexDigits(text, 0, kVolumeDigits, volume) ||
        !ReadHexDigits(text, kVolumeDigits + 1, kIndexDigits, index)) {
        return false;
    }
    identity.volume = static_cast<DWORD>(volume);
    identity.index = index;
    return true;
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
    if (!LongPathName(path, file)) return BackupNameMatch::Unknown;
    return MatchBackupNameOfLong(file, backupPath);
}

BackupNameMatch MatchBackupNameOfLong(const std::wstring& longName,
                                      const std::wstring& backupPath) {
    std::wstring backup;
    if (!LongPathName(backupPath, backup)) return BackupNameMatch::Unknown;
    const std::wstring file = WithoutLongPathPrefix(longName);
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

std::wstring BackupLeadsTo(const std::wstring& fileLeadsTo, const std::wstring& backupPath) {
    if (fileLeadsTo.empty()) return std::wstring();
    std::wstring folder = ParentDirectory(fileLeadsTo);
    AppendBackslash(folder);
    return folder + FileNameOf(backupPath);
}

}  // namespace morvane
