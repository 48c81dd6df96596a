// An existing file as its update read it, for the backup made before it is
// written: the file the update holds open, and the bytes the read kept.
#pragma once

#include <vector>

#include "filesystem/HeldFile.h"

namespace morvane {

struct OriginalFile {
    const HeldFile& file;
    // The bytes read, when the read kept them (a file read in one piece);
    // otherwise the backup reads them again through the held handle.
    const std::vector<unsigned char>& bytes;
    bool bytesKept = false;
};

}  // namespace morvane
