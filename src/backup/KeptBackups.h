// The kept backups an earlier installation left beside a file. A set that
// keeps its backups makes one per installation, and a repair that finds the
// file as the installation first found it would make yet another with the
// very same bytes: the update borrows the newest kept backup instead, when
// it holds exactly the bytes it would back up.
#pragma once

#include <string>

#include "backup/OriginalFile.h"

namespace morvane {

// The newest kept backup of the file whose long name is `name`, when it
// holds exactly the bytes of `original` (the file as the update read it and
// holds it); empty otherwise, and whenever that cannot be told. The newest is
// the last of the backup names taken (BackupNameOf, from 0) before the first
// free one, where the next backup would go. It must lead into the folder the
// original leads to (a link there, or a second name of the file, is never
// borrowed), and the system, the administrators or the update's own account
// must own it (TrustedOwners.h): a file planted there by another user could
// be changed again after the update, and rollback would then find no way
// back. `holds` is then the SHA-256 of those bytes (Sha256Hex). Only reads;
// never raises beyond running out of memory.
std::wstring KeptBackupHolding(const std::wstring& name, const OriginalFile& original,
                               std::wstring& holds);

}  // namespace morvane
