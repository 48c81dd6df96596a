// Stand-in renames and removals of folders, with the sharing rules Windows
// applies to them: both open the folder for DELETE access first, so a handle
// on the folder that does not share deletion refuses them, and a folder with
// such a handle open on one below it cannot be renamed.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "FileTable.h"
#include "standin/Faults.h"

namespace standin::files {
namespace {

// Every share mode: the rename's or removal's own open shares everything,
// so only what the handles open on the folder share decides.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

BOOL Refuse(DWORD error) {
    SetLastError(error);
    return FALSE;
}

}  // namespace

BOOL MoveFolder(const Target& from, LPCWSTR newName, DWORD flags) {
    if (!from.isLink) {
        if (!SharingAllows(from.st, DELETE, kShareAll)) return Refuse(ERROR_SHARING_VIOLATION);
        if (FolderHeldBelow(from.host)) return Refuse(ERROR_ACCESS_DENIED);
    }
    const Target to = Resolve(newName);
    if (to.host.empty()) return Refuse(newName == nullptr ? ERROR_INVALID_PARAMETER : to.error);
    if (to.exists || to.isLink) {
        return Refuse((flags & MOVEFILE_REPLACE_EXISTING) != 0 ? ERROR_ACCESS_DENIED
                                                               : ERROR_ALREADY_EXISTS);
    }
    if (rename(from.host.c_str(), to.host.c_str()) != 0) return Refuse(ERROR_ACCESS_DENIED);
    return TRUE;
}

}  // namespace standin::files

using namespace standin::files;

BOOL WINAPI RemoveDirectoryW(LPCWSTR lpPathName) {
    if (standin::Enter("RemoveDirectoryW", Text(lpPathName)))
        return Refuse(standin::FailureError(ERROR_ACCESS_DENIED));
    std::lock_guard<std::recursive_mutex> lock(FilesMutex());
    const Target t = Resolve(lpPathName);
    if (!t.exists && !t.isLink) {
        return Refuse(t.host.empty() ? t.error : ERROR_FILE_NOT_FOUND);
    }
    if (!t.isDirectory) return Refuse(ERROR_DIRECTORY);
    if (t.isLink) {
        if (unlink(t.host.c_str()) != 0) return Refuse(ERROR_ACCESS_DENIED);
        return TRUE;
    }
    if (!SharingAllows(t.st, DELETE, kShareAll)) return Refuse(ERROR_SHARING_VIOLATION);
    if (rmdir(t.host.c_str()) != 0) {
        return Refuse(errno == ENOTEMPTY || errno == EEXIST ? ERROR_DIR_NOT_EMPTY
                                                            : ERROR_ACCESS_DENIED);
    }
    return TRUE;
}
