#include "FuzzSandbox.h"

#include "standin/DriveMap.h"
#include "standin/Faults.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

namespace morvane::fuzz {
namespace {

// Owns the host folder behind C: and removes it when the process ends.
class SandboxFolder {
  public:
    SandboxFolder() {
        std::string pattern = (fs::temp_directory_path() / "morvane-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        root_ = pattern;
        standin::MapDrive(L'C', root_.string());
    }
    ~SandboxFolder() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    SandboxFolder(const SandboxFolder&) = delete;
    SandboxFolder& operator=(const SandboxFolder&) = delete;

    const fs::path& Root() const { return root_; }

  private:
    fs::path root_;
};

SandboxFolder& Folder() {
    static SandboxFolder folder;
    return folder;
}

}  // namespace

void ResetSandbox() {
    standin::ResetAll();
    const fs::path& root = Folder().Root();
    for (const auto& entry : fs::directory_iterator(root)) fs::remove_all(entry.path());
}

void WriteSandboxFile(const std::string& relativePath, const std::string& bytes) {
    const fs::path path = Folder().Root() / relativePath;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
}

std::map<std::string, std::string> SandboxFiles() {
    std::map<std::string, std::string> files;
    const fs::path& root = Folder().Root();
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[fs::relative(entry.path(), root).string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

}  // namespace morvane::fuzz
