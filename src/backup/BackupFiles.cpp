#include "backup/BackupFiles.h"

namespace morvane {

bool ClearReadOnly(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0) {
        return true;
    }
    return SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY) != FALSE;
}

bool DeleteBackupFile(const std::wstring& path) {
    ClearReadOnly(path);
    return DeleteFileW(path.c_str()) != FALSE;
}

}  // namespace morvane
