#include "update/GiveBackKeeping.h"

#include "actiondata/ActionDataSchema.h"
#include "backup/BackupRecord.h"
#include "errors/Exception.h"
#include "errors/MessageNumbers.h"
#include "filesystem/Win32Api.h"

#include <vector>

namespace morvane {
namespace {

// How much of a large original is read at a time for its hash.
constexpr DWORD kHashPiece = 1 << 20;

}  // namespace

std::wstring Sha256HexOfHeld(const HeldFile& file, const std::wstring& path) {
    if (!file.Rewind()) throw FileFailure(MessageNumber::CannotRead, path);
    Sha256Hasher hasher;
    std::vector<unsigned char> piece(kHashPiece);
    for (;;) {
        DWORD read = 0;
        if (::ReadFile(file.Handle(), piece.data(), kHashPiece, &read, nullptr) == FALSE) {
            throw FileFailure(MessageNumber::CannotRead, path);
        }
        if (read == 0) break;
        hasher.Add(piece.data(), read);
    }
    if (!file.Rewind()) throw FileFailure(MessageNumber::CannotRead, path);
    return Sha256Hex(hasher.Finish());
}

GiveBackKeeping::GiveBackKeeping(const FileSet& set, const FileEntry& entry, UpdateTarget& target)
    : set_(set), target_(target) {
    active_ = (set.Options & SetOption::GiveBackOnUninstall) != 0 && !set.GivingBack;
    if (!active_) return;
    GiveBackEntry committed;
    if (target.KeptGiveBack(entry.Path, committed)) first_ = committed;
}

void GiveBackKeeping::BeforeBackUp(FileEntry& entry, const OriginalFile& original) {
    if (!active_ || first_) return;
    entry.KeepBackup = true;
    entry.NeedsOwnBackup = true;
    originalHash_ = original.bytesKept
                        ? Sha256Hex(Sha256Of(original.bytes.data(), original.bytes.size()))
                        : Sha256HexOfHeld(original.file, entry.Path);
}

void GiveBackKeeping::Watch(WriteMode& mode) {
    if (!active_) return;
    left_.emplace();
    Sha256Hasher* hasher = &*left_;
    mode.written = [hasher](const void* bytes, std::size_t count) { hasher->Add(bytes, count); };
}

void GiveBackKeeping::Stage(const FileEntry& entry) {
    if (!active_ || !left_) return;
    GiveBackEntry kept;
    if (first_) {
        kept = *first_;
    } else {
        kept.BackupPath = entry.BackupPath;
        kept.OriginalHash = originalHash_;
        kept.CreatedAs = entry.CreatedAs;
    }
    kept.Path = entry.Path;
    // The set that kept the first original gives the file back; a second
    // set of the same pass only moves what the installation left.
    if (!first_) kept.SetKey = set_.Key;
    kept.LeftHash = Sha256Hex(left_->Finish());
    if (!target_.StageGiveBack(kept)) {
        throw FileFailure(MessageNumber::CannotWrite, entry.Path);
    }
}

}  // namespace morvane
