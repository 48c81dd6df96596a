#include "backup/FreshBackup.h"

#include "backup/BackupFiles.h"

namespace morvane {

FreshBackup::~FreshBackup() {
    if (recorded_ || path_.empty()) return;
    // Nothing may leave a destructor; a deletion that fails leaves the file,
    // which is all that can happen then.
    try {
        DeleteBackupFile(path_);
    } catch (...) {
    }
}

}  // namespace morvane
