#include "backup/FreshBackup.h"

#include "filesystem/NewFile.h"

namespace morvane {

FreshBackup::~FreshBackup() {
    // Nothing may leave a destructor; a deletion that fails leaves the file,
    // which is all that can happen then.
    try {
        DiscardNewFile(file_);
    } catch (...) {
    }
}

void FreshBackup::Recorded() { file_ = FileHandle(); }

}  // namespace morvane
