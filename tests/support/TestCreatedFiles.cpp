#include "TestCreatedFiles.h"

#include <stdexcept>

#include "backup/Backups.h"
#include "filesystem/FileHandle.h"
#include "filesystem/LinkCheck.h"
#include "filesystem/Win32Api.h"

namespace morvane::test {

void RecordMadeIdentity(FileEntry& entry, const std::wstring& productCode) {
    const FileHandle file(CreateFileW(entry.Path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    FileIdentity identity;
    if (!file || !IdentityOf(file.Get(), identity)) {
        throw std::runtime_error("the created file cannot be opened for its identity");
    }
    if (!RecordCreatedIdentity(entry, productCode, identity)) {
        throw std::runtime_error("the created file's identity cannot be recorded");
    }
}

}  // namespace morvane::test
