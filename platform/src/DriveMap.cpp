#include "standin/DriveMap.h"

#include <cwctype>
#include <map>
#include <mutex>

namespace standin {
namespace {

std::mutex& MapMutex() {
    static std::mutex m;
    return m;
}

std::map<wchar_t, std::string>& Drives() {
    static std::map<wchar_t, std::string> drives;
    return drives;
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

void MapDrive(wchar_t letter, const std::string& hostFolder) {
    std::lock_guard<std::mutex> lock(MapMutex());
    std::string folder = hostFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    Drives()[static_cast<wchar_t>(std::towupper(letter))] = folder;
}

void UnmapAllDrives() {
    std::lock_guard<std::mutex> lock(MapMutex());
    Drives().clear();
}

std::string HostPathOf(const std::wstring& windowsPath) {
    std::wstring path = windowsPath;
    if (path.compare(0, 4, L"\\\\?\\") == 0) path.erase(0, 4);
    if (path.size() < 2 || path[1] != L':') return std::string();
    std::string root;
    {
        std::lock_guard<std::mutex> lock(MapMutex());
        const auto it = Drives().find(static_cast<wchar_t>(std::towupper(path[0])));
        if (it == Drives().end()) return std::string();
        root = it->second;
    }
    std::string out = root;
    for (std::size_t i = 2; i < path.size(); ++i) {
        std::uint32_t unit = static_cast<std::uint32_t>(path[i]);
        if (unit == L'\\' || unit == L'/') {
            if (out.empty() || out.back() != '/') out += '/';
            continue;
        }
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < path.size()) {
            const std::uint32_t low = static_cast<std::uint32_t>(path[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        AppendUtf8(out, unit);
    }
    return out;
}

}  // namespace standin
