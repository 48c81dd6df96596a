#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#include <unistd.h>
#include "standin/DriveMap.h"
#endif

namespace fs = std::filesystem;

namespace morvane::test {
namespace {

#ifdef _WIN32
fs::path HostPath(const std::wstring& path) { return fs::path(path); }

std::wstring RootDirectory() {
    static const std::wstring root = [] {
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH, temp);
        std::wstring dir =
            std::wstring(temp) + L"morvane-tests-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        fs::create_directories(fs::path(dir));
        return dir;
    }();
    return root;
}
#else
fs::path HostPath(const std::wstring& path) {
    const std::string host = standin::HostPathOf(path);
    if (host.empty()) ADD_FAILURE() << "not a path on a mapped drive: " << Narrow(path);
    return fs::path(host);
}

std::wstring RootDirectory() {
    static const std::wstring root = [] {
        std::string templ = (fs::temp_directory_path() / "morvane-tests-XXXXXX").string();
        if (mkdtemp(templ.data()) == nullptr) std::abort();
        standin::MapDrive(L'C', templ);
        return std::wstring(L"C:\\");
    }();
    return root;
}
#endif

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
    return dir;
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
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
