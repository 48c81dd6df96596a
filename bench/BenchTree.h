// The tree of text files the benchmark works on: generated from a seed, so
// every run and both builds see the same files. The files are spread over
// subfolders and over three file sets by extension: "*.ini" files carry
// tokens that literal rules replace, "*.xml" files attributes that regular
// expressions rewrite, and "*.txt" files nothing any rule matches (read and
// searched, never written). Each kind comes in four encodings: ANSI, UTF-8
// with and without a byte-order mark, and UTF-16 little-endian with a mark.
#pragma once

#include "textfile/TextEncoding.h"

#include <cstdint>
#include <string>
#include <vector>

namespace morvane::bench {

struct TreeShape {
    int files = 2000;
    std::uint64_t minBytes = 4 * 1024;
    std::uint64_t maxBytes = 64 * 1024;
    std::uint32_t seed = 1;
    int filesPerFolder = 100;
};

enum class FileKind { Literal, Regex, NoMatch };

struct BenchFile {
    std::wstring path;      // Windows path of the file in the tree
    std::wstring copyPath;  // where the plain copies of it go
    FileKind kind = FileKind::NoMatch;
    TextEncoding encoding = TextEncoding::Ansi;
    std::uint64_t bytes = 0;
    std::uint64_t hash = 0;  // of the bytes as generated
};

class BenchTree {
  public:
    // Writes the files below `root` (a Windows path ending in a backslash):
    // the tree in root\tree\dNN\, and empty folders root\copy\dNN\ for the
    // plain copies. Sizes are spread evenly on a logarithmic scale between
    // the shape's bounds. Aborts the program when a file cannot be written.
    static BenchTree Generate(const std::wstring& root, const TreeShape& shape);

    const std::vector<BenchFile>& Files() const { return files_; }
    const std::wstring& TreeDirectory() const { return treeDirectory_; }
    std::uint64_t TotalBytes() const;
    int CountOf(FileKind kind) const;
    std::uint64_t BytesOf(TextEncoding encoding) const;
    std::uint64_t BytesOfKind(FileKind kind) const;

    // The files whose bytes now differ from what was generated.
    int CountChanged() const;
    // How many files the tree folders hold now (backups included).
    int CountFilesInTree() const;
    // Deletes the plain copies.
    void RemoveCopies() const;

  private:
    std::wstring root_;
    std::wstring treeDirectory_;
    std::vector<BenchFile> files_;
};

}  // namespace morvane::bench
