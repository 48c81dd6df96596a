#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#include "standin/DriveMap.h"
#endif

namespace fs = std::filesystem;

namespace morvane::test {
namespace {

#ifdef _WIN32
fs::path HostPath(const std::wstring& path) { return fs::path(path); }

fs::path MakeRootFolder() {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    const fs::path root =
        fs::path(std::wstring(temp) + L"morvane-tests-" + std::to_wstring(GetCurrentProcessId()));
    fs::create_directories(root);
    return root;
}

std::wstring RootWindowsPath(const fs::path& root) { return root.wstring() + L"\\"; }
#else
fs::path HostPath(const std::wstring& path) {
    const std::string host = standin::HostPathOf(path);
    if (host.empty()) ADD_FAILURE() << "not a path on a mapped drive: " << Narrow(path);
    return fs::path(host);
}

fs::path MakeRootFolder() {
    std::string templ = (fs::temp_directory_path() / "morvane-tests-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) std::abort();
    standin::MapDrive(L'C', templ);
    return fs::path(templ);
}

std::wstring RootWindowsPath(const fs::path&) { return L"C:\\"; }
#endif

bool KeepTestFiles() {
    const char* keep = std::getenv("MORVANE_KEEP_TEST_FILES");
    return keep != nullptr && *keep != '\0' && std::string(keep) != "0";
}

// The process's folder of test files in the temporary folder, made on first
// use and removed with everything in it when the process ends, unless
// MORVANE_KEEP_TEST_FILES asks to keep it.
class RootFolder {
  public:
    RootFolder() : host_(MakeRootFolder()), windowsPath_(RootWindowsPath(host_)) {}
    ~RootFolder() {
        if (KeepTestFiles()) return;
        std::error_code ec;
        fs::remove_all(host_, ec);
    }
    RootFolder(const RootFolder&) = delete;
    RootFolder& operator=(const RootFolder&) = delete;

    const std::wstring& WindowsPath() const { return windowsPath_; }

  private:
    fs::path host_;
    std::wstring windowsPath_;
};

std::wstring RootDirectory() {
    static const RootFolder root;
    return root.WindowsPath();
}

// The directories NewTestDirectory made for the test that is running.
std::vector<std::wstring>& CurrentTestDirectories() {
    static std::vector<std::wstring> directories;
    return directories;
}

}  // namespace

std::wstring NewTestDirectory() {
    static std::atomic<int> counter{0};
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::wstring name = L"t" + std::to_wstring(++counter);
    if (info != nullptr) name += L"-" + Widen(info->name());
    for (wchar_t& c : name) {
        if (!(iswalnum(c) || c == L'-' || c == L'_')) c = L'_';
    }
    if (name.size() > 60) name.resize(60);
    const std::wstring dir = RootDirectory() + name + L"\\";
    std::error_code ec;
    fs::remove_all(HostPath(dir), ec);
    fs::create_directories(HostPath(dir));
    CurrentTestDirectories().push_back(dir);
    return dir;
}

void RemoveTestDirectories() {
    std::vector<std::wstring>& directories = CurrentTestDirectories();
    if (!KeepTestFiles()) {
        for (const std::wstring& dir : directories) {
            std::error_code ec;
            fs::remove_all(HostPath(dir), ec);
        }
    }
    directories.clear();
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    const fs::path host = HostPath(path);
    if (host.has_parent_path()) fs::create_directories(host.parent_path());
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) ADD_FAILURE() << "cannot write " << Narrow(path);
}

std::string ReadBytes(const std::wstring& path) {
    std::ifstream in(HostPath(path), std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << Narrow(path);
        return std::string();
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool FileExists(const std::wstring& path) {
    std::error_code ec;
    return fs::is_regular_file(HostPath(path), ec);
}

bool DirectoryExists(const std::wstring& path) {
    std::error_code ec;
    return fs::is_directory(HostPath(path), ec);
}

void MakeDirectories(const std::wstring& path) { fs::create_directories(HostPath(path)); }

void RemoveFile(const std::wstring& path) {
    std::error_code ec;
    fs::remove(HostPath(path), ec);
}

void MovePath(const std::wstring& from, const std::wstring& to) {
    std::error_code ec;
    fs::rename(HostPath(from), HostPath(to), ec);
    if (ec) ADD_FAILURE() << "cannot move " << Narrow(from) << " to " << Narrow(to);
}

std::vector<std::wstring> EntriesOf(const std::wstring& directory) {
    std::vector<std::wstring> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(HostPath(directory), ec)) {
#ifdef _WIN32
        names.push_back(entry.path().filename().wstring());
#else
        const std::string n = entry.path().filename().string();
        names.push_back(std::wstring(n.begin(), n.end()));
#endif
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string Narrow(const std::wstring& text) {
    std::ostringstream out;
    for (const wchar_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out << static_cast<char>(c);
        } else {
            out << "\\u" << std::hex << static_cast<unsigned>(c) << std::dec;
        }
    }
    return out.str();
}

std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

}  // namespace morvane::test
