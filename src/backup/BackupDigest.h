// The SHA-256 of a backup's bytes, which its record entry keeps
// (FileEntry::BackupHolds): of the bytes a backup is made from, and of a
// file read through a handle, as rollback and commit check a backup before
// they use it.
#pragma once

#include <string>
#include <vector>

#include "filesystem/Win32Api.h"
#include "hashing/Sha256.h"

namespace morvane {

// Sha256Hex of `bytes`.
std::wstring DigestTextOf(const std::vector<unsigned char>& bytes);

// The digest of what is left of the file `file`, from its position on, in
// `digest`; false when a read fails. A failed hash raises (Sha256.h).
bool DigestOfFile(HANDLE file, Sha256Digest& digest);

}  // namespace morvane
