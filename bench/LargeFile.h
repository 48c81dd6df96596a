// One large file through the update pass: how much memory the pass needs at
// its peak for a file of a given size and encoding with a literal rule (or,
// for an XML document, with a path rule and with the same change as a
// literal rule), and how long it takes. The process's peak working set only ever grows, so each
// run of the benchmark measures one such file.
#pragma once

#include "textfile/TextEncoding.h"

#include <cstdint>

namespace morvane::bench {

struct LargeFileShape {
    std::uint64_t megabytes = 256;  // MB = 10^6 bytes
    TextEncoding encoding = TextEncoding::Utf8;
    // An XML document of one element per line instead of an .ini file.
    bool xml = false;
};

// Generates the file a piece at a time (so that generating it takes little
// memory), runs the update pass over it, checks every byte of the result,
// rolls it back and prints the figures. Answers 0 when the pass did what it
// should, 1 otherwise.
int RunLargeFile(const LargeFileShape& shape);

}  // namespace morvane::bench
