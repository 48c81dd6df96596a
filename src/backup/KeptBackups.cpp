#include "backup/KeptBackups.h"

#include "backup/BackupDigest.h"
#include "backup/BackupRecord.h"
#include "errors/Exception.h"
#include "filesystem/FileErrors.h"
#include "filesystem/FileHandle.h"
#include "filesystem/LinkCheck.h"
#include "filesystem/TrustedOwners.h"
#include "filesystem/Win32Api.h"

namespace morvane {
namespace {

// The newest backup name taken (see KeptBackupHolding); empty when the first
// is free, or a name's state cannot be told.
std::wstring NewestBackupName(const std::wstring& name) {
    for (int number = 0; number < kBackupNameCandidates; ++number) {
        const std::wstring candidate = BackupNameOf(name, number);
        if (::GetFileAttributesW(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
        if (number == 0 || !IsNotFound(::GetLastError())) return std::wstring();
        return BackupNameOf(name, number - 1);
    }
    return std::wstring();
}

// The digest of the original's bytes: those its read kept, or the file read
// once more through the handle the update holds.
bool DigestOfOriginal(const OriginalFile& original, Sha256Digest& digest) {
    if (original.bytesKept) {
        digest = Sha256Of(original.bytes.data(), original.bytes.size());
        return true;
    }
    return original.file.Rewind() && DigestOfFile(original.file.Handle(), digest) &&
           original.file.Rewind();
}

std::uint64_t SizeOf(const OriginalFile& original) {
    return original.bytesKept ? original.bytes.size() : original.file.Facts().size;
}

// Whether the backup open as `backup` is one to borrow for `original`: a
// trusted account's, of the same size and digest. The digests are taken
// only for a backup of the original's size.
bool HoldsTheOriginal(const FileHandle& backup, const FileFacts& facts,
                      const OriginalFile& original, std::wstring& holds) {
    if (facts.size != SizeOf(original)) return false;
    if (TrustedOwners().Of(backup.Get()) != OwnerTrust::Trusted) return false;
    Sha256Digest kept{};
    Sha256Digest wanted{};
    if (!DigestOfFile(backup.Get(), kept) || !DigestOfOriginal(original, wanted) ||
        kept != wanted) {
        return false;
    }
    holds = Sha256Hex(kept);
    return true;
}

}  // namespace

std::wstring KeptBackupHolding(const std::wstring& name, const OriginalFile& original,
                               std::wstring& holds) {
    const std::wstring newest = NewestBackupName(name);
    if (newest.empty()) return std::wstring();
    // Read, sharing only reads, so that the bytes compared are the file's
    // until the handle closes.
    const FileHandle backup(::CreateFileW(newest.c_str(), GENERIC_READ | READ_CONTROL,
                                          FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!backup.IsValid()) return std::wstring();
    FileFacts facts;
    if (HandleIsTheFile(backup.Get(), BackupLeadsTo(original.file.FinalPath(), newest), facts,
                        FactsAsked::SizeAndLinks) != LinkCheck::NoLink) {
        return std::wstring();
    }
    try {
        if (!HoldsTheOriginal(backup, facts, original, holds)) return std::wstring();
    } catch (const Exception&) {
        // A hash that failed borrows nothing; the backup then made meets the
        // same failure and says so.
        return std::wstring();
    }
    return newest;
}

}  // namespace morvane
