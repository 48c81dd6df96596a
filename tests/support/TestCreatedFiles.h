// Created-file record entries for tests that make the file themselves, as
// the update does: the entry first, then the file, then the file's identity,
// without which rollback leaves whatever file has the name.
#pragma once

#include <string>

#include "backup/FileEntry.h"

namespace morvane::test {

// Records the file now at entry.Path as the one the update made (its
// identity, from a handle on it), after RecordCreatedFile. Raises when the
// file cannot be opened or the entry cannot be written.
void RecordMadeIdentity(FileEntry& entry, const std::wstring& productCode);

}  // namespace morvane::test
