#include "PlainCopy.h"

#include "filesystem/FileHandle.h"
#include "filesystem/Win32Api.h"

#include <vector>

namespace morvane::bench {
namespace {

bool ReadWhole(const std::wstring& path, std::vector<char>& bytes) {
    const FileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return false;
    const DWORD size = ::GetFileSize(file.Get(), nullptr);
    if (size == INVALID_FILE_SIZE) return false;
    bytes.resize(size);
    DWORD read = 0;
    return ::ReadFile(file.Get(), bytes.data(), size, &read, nullptr) != 0 && read == size;
}

bool WriteWhole(const std::wstring& path, const std::vector<char>& bytes) {
    const FileHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return false;
    DWORD written = 0;
    const auto size = static_cast<DWORD>(bytes.size());
    return ::WriteFile(file.Get(), bytes.data(), size, &written, nullptr) != 0 && written == size;
}

}  // namespace

int CopyEveryFile(const BenchTree& tree) {
    int failed = 0;
    for (const BenchFile& file : tree.Files()) {
        if (::CopyFileW(file.path.c_str(), file.copyPath.c_str(), FALSE) == 0) ++failed;
    }
    return failed;
}

int ReadAndWriteEveryFile(const BenchTree& tree) {
    int failed = 0;
    std::vector<char> bytes;
    for (const BenchFile& file : tree.Files()) {
        if (!ReadWhole(file.path, bytes) || !WriteWhole(file.copyPath, bytes)) ++failed;
    }
    return failed;
}

int ReadAndWriteFilesOf(const BenchTree& tree, FileKind kind) {
    int failed = 0;
    std::vector<char> bytes;
    for (const BenchFile& file : tree.Files()) {
        if (file.kind != kind) continue;
        if (!ReadWhole(file.path, bytes) || !WriteWhole(file.copyPath, bytes)) ++failed;
    }
    return failed;
}

}  // namespace morvane::bench
