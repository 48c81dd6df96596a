#include "support/TestPackage.h"

#include <gtest/gtest.h>

#include <utility>

#ifndef _WIN32
#include "standin/MsiControl.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>
#endif

namespace morvane::test {

#ifdef _WIN32

namespace {

const wchar_t* const kLogFile = L"C:\\windows\\temp\\morvane-installer-tests.log";

// Wine shows the host's root as drive Z:.
std::wstring WindowsPathOf(const std::string& hostPath) {
    std::wstring path = L"Z:";
    for (const char c : hostPath) {
        path += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    return path;
}

}  // namespace

PackageSession::PackageSession(const TestPackage& package, bool logged) : logged_(logged) {
    MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    if (logged_) {
        DeleteFileW(kLogFile);
        MsiEnableLogW(INSTALLLOGMODE_ERROR | INSTALLLOGMODE_WARNING | INSTALLLOGMODE_INFO, kLogFile,
                      0);
    }
    const UINT result = MsiOpenPackageW(WindowsPathOf(package.package).c_str(), handle_.Put());
    if (result != ERROR_SUCCESS) ADD_FAILURE() << "MsiOpenPackageW failed with " << result;
}

void PackageSession::Close() {
    handle_.Reset();
    if (logged_) MsiEnableLogW(0, nullptr, 0);
    logged_ = false;
}

std::string PackageSession::LoggedText() {
    Close();
    HANDLE file = CreateFileW(kLogFile, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::string bytes(1 << 16, '\0');
    DWORD read = 0;
    ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

PackageDatabase::PackageDatabase(const TestPackage& package) {
    const UINT result =
        MsiOpenDatabaseW(WindowsPathOf(package.package).c_str(), MSIDBOPEN_READONLY, handle_.Put());
    if (result != ERROR_SUCCESS) ADD_FAILURE() << "MsiOpenDatabaseW failed with " << result;
}

std::size_t LeakedHandles() { return MsiCloseAllHandles(); }

#else

namespace {

std::wstring FromUtf8(const std::string& bytes) {
    std::wstring out;
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        std::uint32_t cp = c;
        std::size_t extra = 0;
        if (c >= 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if (c >= 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        }
        for (std::size_t k = 1; k <= extra && i + k < bytes.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        }
        i += extra + 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (cp >> 10));
            out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<wchar_t>(cp);
        }
    }
    return out;
}

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', begin);
        parts.push_back(
            line.substr(begin, tab == std::string::npos ? std::string::npos : tab - begin));
        if (tab == std::string::npos) return parts;
        begin = tab + 1;
    }
}

std::string ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) ADD_FAILURE() << "cannot read " << path;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Loads one IDT file (names, types, table line, then rows) into the stand-in
// database of `target`. Stream values name files in the folder of the table.
void LoadTable(MSIHANDLE target, const std::string& dir, const std::string& file) {
    std::istringstream in(ReadHostFile(dir + "/" + file));
    std::string names, types, header, line;
    std::getline(in, names);
    std::getline(in, types);
    std::getline(in, header);
    const std::string table = SplitTabs(header)[0];
    const std::vector<std::string> columnNames = SplitTabs(names);
    const std::vector<std::string> columnTypes = SplitTabs(types);
    std::vector<standin::MsiColumn> columns;
    for (std::size_t i = 0; i < columnNames.size(); ++i) {
        columns.push_back({FromUtf8(columnNames[i]), FromUtf8(columnTypes[i])});
    }
    standin::CreateTable(target, FromUtf8(table), columns);
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const std::vector<std::string> values = SplitTabs(line);
        std::vector<standin::MsiCell> cells;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const std::string value = i < values.size() ? values[i] : std::string();
            const wchar_t kind = columns[i].type[0] | 0x20;
            if (value.empty()) {
                cells.push_back(standin::MsiCell::Null());
            } else if (kind == L'i' || kind == L'j') {
                cells.push_back(standin::MsiCell(std::stoi(value)));
            } else if (kind == L'v') {
                cells.push_back(
                    standin::MsiCell::Stream(ReadHostFile(dir + "/" + table + "/" + value)));
            } else {
                cells.push_back(standin::MsiCell(FromUtf8(value)));
            }
        }
        standin::InsertRow(target, FromUtf8(table), cells);
    }
}

// Every table of the folder; the code page file only matters to the real
// installer.
void LoadPackage(MSIHANDLE target, const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".idt" && name != "_ForceCodepage.idt")
            files.push_back(name);
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) LoadTable(target, folder, file);
}

}  // namespace

PackageSession::PackageSession(const TestPackage& package, bool logged)
    : handle_(standin::CreateSession()), logged_(logged) {
    LoadPackage(handle_.Get(), package.folder);
    // A session starts with the properties of its Property table, if any.
    if (!std::filesystem::exists(package.folder + "/Property.idt")) return;
    for (const auto& row : standin::RowsOf(handle_.Get(), L"Property")) {
        standin::SetSessionProperty(handle_.Get(), row[0].text(), row[1].text());
    }
}

void PackageSession::Close() { handle_.Reset(); }

std::string PackageSession::LoggedText() {
    std::string text;
    if (handle_) {
        for (const auto& message : standin::MessagesOf(handle_.Get())) {
            for (const wchar_t c : message.text) text += c < 0x80 ? static_cast<char>(c) : '?';
            text += '\n';
        }
    }
    Close();
    return text;
}

PackageDatabase::PackageDatabase(const TestPackage& package) : handle_(standin::CreateDatabase()) {
    LoadPackage(handle_.Get(), package.folder);
}

std::size_t LeakedHandles() { return standin::OpenHandleCount(); }

#endif

PackageSession::PackageSession(PackageSession&& other) noexcept
    : handle_(std::move(other.handle_)), logged_(std::exchange(other.logged_, false)) {}

PackageSession& PackageSession::operator=(PackageSession&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::move(other.handle_);
        logged_ = std::exchange(other.logged_, false);
    }
    return *this;
}

}  // namespace morvane::test
