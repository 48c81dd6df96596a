#include "standin/DriveMap.h"

#include "Utf8.h"
#include "standin/Faults.h"

#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <map>
#include <mutex>
#include <vector>

namespace standin {
namespace {

// Not recursive: code that holds it must not call a function here that locks it again. As a
// function-local static it is built on first use, so it also works during static initialisation.
std::mutex& MapMutex() {
    static std::mutex m;
    return m;
}

// Keys are upper-case letters, and folders carry no trailing slash except for "/" itself. Callers
// hold MapMutex.
std::map<wchar_t, std::string>& Drives() {
    static std::map<wchar_t, std::string> drives;
    return drives;
}

std::wstring& CurrentDirectory() {
    static std::wstring current;
    return current;
}

// The drives stay mapped for the life of the test process; the current
// directory is a test's own choice.
struct Registration {
    Registration() {
        RegisterReset([] {
            std::lock_guard<std::mutex> lock(MapMutex());
            CurrentDirectory().clear();
        });
    }
} registration;

// lstat does not follow links, so a symbolic link whose target is missing still counts as
// existing.
bool Exists(const std::string& hostPath) {
    struct stat st;
    return lstat(hostPath.c_str(), &st) == 0;
}

// The name in `hostDir` that equals `name` without regard to case; empty when
// there is none.
bool IsShortNameCharacter(wchar_t c) {
    if (c >= 0x80) return false;
    if (c <= 0x20) return false;
    return std::wcschr(L"\"*+,./:;<=>?[\\]|", c) == nullptr;
}

// The entry of `hostDir` that `name` names, letter case aside or by its 8.3
// alias, as Windows finds a name in a folder.
std::string FindCaseInsensitive(const std::string& hostDir, const std::wstring& name) {
    DIR* dir = opendir(hostDir.empty() ? "/" : hostDir.c_str());
    if (dir == nullptr) return std::string();
    std::string found;
    while (const dirent* entry = readdir(dir)) {
        const std::string candidate = entry->d_name;
        if (candidate == "." || candidate == "..") continue;
        const std::wstring wide = WideFromHost(candidate);
        if (NamesEqual(wide, name) || NamesEqual(ShortNameOf(wide), name)) {
            found = candidate;
            break;
        }
    }
    closedir(dir);
    return found;
}

// Empty pieces are dropped, so leading, doubled and trailing separators do no harm: "\a\\b\" gives
// "a" and "b".
std::vector<std::wstring> SplitComponents(const std::wstring& rest, bool slashSeparates) {
    std::vector<std::wstring> parts;
    std::wstring current;
    for (const wchar_t c : rest) {
        if (c == L'\\' || (slashSeparates && c == L'/')) {
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) parts.push_back(current);
    return parts;
}

}  // namespace

// Mapping a letter again replaces its folder. For example 'c' with "/tmp/x/" is stored as 'C' with
// "/tmp/x".
void MapDrive(wchar_t letter, const std::string& hostFolder) {
    std::lock_guard<std::mutex> lock(MapMutex());
    std::string folder = hostFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    Drives()[static_cast<wchar_t>(std::towupper(letter))] = folder;
}

void UnmapAllDrives() {
    std::lock_guard<std::mutex> lock(MapMutex());
    Drives().clear();
    CurrentDirectory().clear();
}

void SetCurrentDirectory(const std::wstring& windowsPath) {
    std::lock_guard<std::mutex> lock(MapMutex());
    CurrentDirectory() = windowsPath;
}

// With the current directory "C:\work", "a.txt" becomes "C:\work\a.txt" and "\a.txt" becomes
// "C:\a.txt". Paths with a drive or a leading double backslash come back unchanged.
std::wstring AgainstCurrentDirectory(const std::wstring& path) {
    if (path.empty() || (path.size() >= 2 && path[1] == L':')) return path;
    if (path.compare(0, 2, L"\\\\") == 0) return path;
    std::lock_guard<std::mutex> lock(MapMutex());
    const std::wstring& current = CurrentDirectory();
    // Too short to hold a drive, as after a reset, so the path stays relative.
    if (current.size() < 2) return path;
    if (path[0] == L'\\' || path[0] == L'/') return current.substr(0, 2) + path;
    return current + L"\\" + path;
}

// Expects a host path with its links already resolved, since it is compared as text with each
// drive's resolved folder. The first match in letter order wins; a path outside the drives gives
// an empty string.
std::wstring WindowsPathOfHost(const std::string& hostPath) {
    std::map<wchar_t, std::string> drives;
    {
        // The table is copied so that the lock is not held during the realpath calls.
        std::lock_guard<std::mutex> lock(MapMutex());
        drives = Drives();
    }
    char resolved[PATH_MAX];
    for (const auto& drive : drives) {
        if (realpath(drive.second.c_str(), resolved) == nullptr) continue;
        std::string root = resolved;
        if (root.size() > 1 && root.back() == '/') root.pop_back();
        // A shared prefix is not enough: for the root "/tmp/c", "/tmp/cd/x" is rejected because
        // 'd' follows the prefix instead of a slash. The root "/" already includes that slash.
        const bool inside = hostPath == root || (hostPath.compare(0, root.size(), root) == 0 &&
                                                 hostPath.size() > root.size() &&
                                                 (hostPath[root.size()] == '/' || root == "/"));
        if (!inside) continue;
        std::wstring out = std::wstring(1, drive.first) + L":\\";
        const std::string rest = hostPath.substr(root == "/" ? 1 : root.size());
        std::string name;
        auto flush = [&] {
            if (name.empty()) return;
            if (out.back() != L'\\') out += L'\\';
            out += WideFromHost(name);
            name.clear();
        };
        for (const char c : rest) {
            if (c == '/') {
                flush();
            } else {
                name += c;
            }
        }
        flush();
        return out;
    }
    return std::wstring();
}

// Compares with the folder as it was mapped, without resolving links.
bool IsDriveRoot(const std::string& hostPath) {
    std::string path = hostPath;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::lock_guard<std::mutex> lock(MapMutex());
    for (const auto& drive : Drives()) {
        if (drive.second == path) return true;
    }
    return false;
}

std::string HostPathOf(const std::wstring& windowsPath) {
    // Must run before the lock below is taken, since it may lock the same mutex.
    std::wstring path = AgainstCurrentDirectory(windowsPath);
    const bool verbatim = path.compare(0, 4, L"\\\\?\\") == 0;
    if (verbatim) path.erase(0, 4);
    // Network paths and paths that are still relative have no drive to look up, so they give an
    // empty string.
    if (path.size() < 2 || path[1] != L':') return std::string();
    std::string root;
    {
        std::lock_guard<std::mutex> lock(MapMutex());
        const auto it = Drives().find(static_cast<wchar_t>(std::towupper(path[0])));
        if (it == Drives().end()) return std::string();
        root = it->second;
    }
    std::vector<std::wstring> parts = SplitComponents(path.substr(2), !verbatim);
    if (!verbatim) {
        // Windows resolves "." and ".." textually before the file system sees
        // the path, and never climbs above the drive's root.
        std::vector<std::wstring> resolved;
        for (const std::wstring& part : parts) {
            if (part == L".") continue;
            if (part == L"..") {
                // Popping only when something is left keeps "C:\a\..\..\b" at "C:\b".
                if (!resolved.empty()) resolved.pop_back();
                continue;
            }
            resolved.push_back(part);
        }
        parts = resolved;
        if (!parts.empty()) {
            // Only the last component loses trailing dots and spaces: "a.txt. " becomes "a.txt".
            // One made of nothing else disappears.
            std::wstring& last = parts.back();
            while (!last.empty() && (last.back() == L'.' || last.back() == L' ')) last.pop_back();
            if (last.empty()) parts.pop_back();
        }
    }
    std::string out = root;
    // Cleared at the first component not found in any case; nothing below it can exist, so the
    // rest keeps the given spelling. With only "Dir" on disk under "/tmp/c", "C:\dir\New\a.txt"
    // gives "/tmp/c/Dir/New/a.txt".
    bool matching = true;
    for (const std::wstring& part : parts) {
        const std::string given = HostFromWide(part);
        const std::string dir = out;
        if (out.empty() || out.back() != '/') out += '/';
        if (matching && !Exists(out + given)) {
            const std::string found = FindCaseInsensitive(dir, part);
            if (found.empty()) {
                matching = false;
                out += given;
            } else {
                out += found;
            }
        } else {
            out += given;
        }
    }
    return out;
}

// Fixed ranges instead of towupper keep the result independent of the C locale. One unit always
// gives one unit, which NamesEqual relies on when it compares lengths first.
wchar_t UpperUnit(wchar_t unit) {
    const std::uint32_t u = static_cast<std::uint32_t>(unit);
    if (u >= 'a' && u <= 'z') return static_cast<wchar_t>(u - 0x20);
    if (u < 0x80) return unit;
    if ((u >= 0xE0 && u <= 0xFE && u != 0xF7)) return static_cast<wchar_t>(u - 0x20);
    if (u == 0xFF) return static_cast<wchar_t>(0x178);
    if (u >= 0x100 && u <= 0x17F) {
        // Latin Extended-A pairs: upper case on the even unit, except in the
        // runs U+0139..U+0148 and U+0179..U+017E where it is on the odd one.
        const bool oddUpper = (u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E);
        // These four have no upper-case partner on the neighbouring unit, so the parity rule must
        // not reach them.
        if (u == 0x131 || u == 0x138 || u == 0x149 || u == 0x17F) return unit;
        if (oddUpper ? (u % 2 == 0) : (u % 2 == 1)) return static_cast<wchar_t>(u - 1);
        return unit;
    }
    // The final sigma U+03C2 is left out because subtracting 0x20 would give U+03A2, which is
    // unassigned.
    if (u >= 0x3B1 && u <= 0x3C9 && u != 0x3C2) return static_cast<wchar_t>(u - 0x20);
    if (u >= 0x430 && u <= 0x44F) return static_cast<wchar_t>(u - 0x20);
    if (u >= 0x450 && u <= 0x45F) return static_cast<wchar_t>(u - 0x50);
    return unit;
}

bool NamesEqual(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (UpperUnit(a[i]) != UpperUnit(b[i])) return false;
    }
    return true;
}

std::wstring WideFromHost(const std::string& hostName) {
    std::wstring out;
    const std::size_t n = hostName.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = static_cast<unsigned char>(hostName[i]);
        std::uint32_t cp = b;
        std::size_t len = 1;
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
        }
        // Stray continuation bytes and bytes that cannot start a sequence still have length 1, so
        // only ASCII passes there. Longer sequences must fit in what remains of the name.
        bool valid = len == 1 ? b < 0x80 : i + len <= n;
        if (len > 1 && valid) {
            cp = b & (0x7F >> len);
            for (std::size_t k = 1; k < len; ++k) {
                const unsigned char c = static_cast<unsigned char>(hostName[i + k]);
                if ((c & 0xC0) != 0x80) valid = false;
                cp = (cp << 6) | (c & 0x3F);
            }
            // Rejects overlong forms, surrogates and values past U+10FFFF. Two-byte forms need no
            // check, as C0 and C1 are not accepted as lead bytes.
            if (valid && ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))) ||
                          (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))) {
                valid = false;
            }
        }
        // Only the offending byte is consumed, taken as the unit of equal value, and decoding
        // resumes at the next byte.
        if (!valid) {
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        }
        AppendUtf16(out, cp);
        i += len;
    }
    return out;
}

std::string HostFromWide(const std::wstring& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        std::uint32_t unit = static_cast<std::uint32_t>(name[i]) & 0xFFFF;
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < name.size()) {
            const std::uint32_t low = static_cast<std::uint32_t>(name[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The
                // extra increment skips the low half.
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        AppendUtf8(out, unit);
    }
    return out;
}

// The alias is four characters of the name, a tilde and a hash, and the
// first three characters of the last extension.
std::wstring ShortNameOf(const std::wstring& name) {
    if (name == L"." || name == L"..") return std::wstring();
    const std::size_t dot = name.find_last_of(L'.');
    const bool hasExtension = dot != std::wstring::npos && dot > 0;
    const std::wstring base = hasExtension ? name.substr(0, dot) : name;
    const std::wstring ext = hasExtension ? name.substr(dot + 1) : std::wstring();
    bool valid = !base.empty() && base.size() <= 8 && ext.size() <= 3;
    for (const wchar_t c : base) valid = valid && IsShortNameCharacter(c);
    for (const wchar_t c : ext) valid = valid && IsShortNameCharacter(c);
    if (valid) return std::wstring();
    auto shortChars = [](const std::wstring& part, std::size_t count) {
        std::wstring out;
        for (const wchar_t c : part) {
            if (out.size() == count) break;
            out += IsShortNameCharacter(c) ? UpperUnit(c) : L'_';
        }
        return out;
    };
    std::wstring alias = shortChars(base, 4);
    while (alias.size() < 4) alias += L'~';
    std::uint32_t hash = 0;
    for (const wchar_t c : name) hash = hash * 31 + static_cast<std::uint32_t>(UpperUnit(c));
    const wchar_t* digits = L"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    alias += L'~';
    for (int i = 0; i < 3; ++i, hash /= 36) alias += digits[hash % 36];
    if (!ext.empty()) alias += L"." + shortChars(ext, 3);
    return alias;
}

}  // namespace standin
