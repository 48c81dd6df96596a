#include "backup/BackupDigest.h"

namespace morvane {
namespace {

// Bytes read at a time.
constexpr DWORD kPieceBytes = 64 * 1024;

}  // namespace

std::wstring DigestTextOf(const std::vector<unsigned char>& bytes) {
    return Sha256Hex(Sha256Of(bytes.data(), bytes.size()));
}

bool DigestOfFile(HANDLE file, Sha256Digest& digest) {
    Sha256Hasher hasher;
    std::vector<unsigned char> piece(kPieceBytes);
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file, piece.data(), kPieceBytes, &read, nullptr)) return false;
        if (read == 0) break;
        hasher.Add(piece.data(), read);
    }
    digest = hasher.Finish();
    return true;
}

}  // namespace morvane
