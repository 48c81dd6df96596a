// The yardsticks the update pass is measured against: the same bytes moved
// without any text work, through the same platform file services.
#pragma once

#include "BenchTree.h"

namespace morvane::bench {

// CopyFileW of every file of the tree to its copy path. Answers how many
// copies failed.
int CopyEveryFile(const BenchTree& tree);

// Every file read whole with one ReadFile and written whole to its copy path
// with one WriteFile, as the update pass reads and writes a file. Answers how
// many files failed.
int ReadAndWriteEveryFile(const BenchTree& tree);

// The same for the files of one kind only.
int ReadAndWriteFilesOf(const BenchTree& tree, FileKind kind);

}  // namespace morvane::bench
