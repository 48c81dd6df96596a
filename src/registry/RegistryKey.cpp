#include "registry/RegistryKey.h"

#include <utility>

namespace morvane {
namespace {

// Names enumerated by EnumerateValueNames are read into a buffer of this many
// characters, the closing NUL included.
constexpr DWORD kValueNameBuffer = 260;
// The longest value name the registry accepts, in characters.
constexpr DWORD kLongestValueName = 16383;
// Failed calls in a row, past the key's count of values, that end an
// enumeration.
constexpr int kFailuresThatEndTheList = 4;

}  // namespace

RegistryKey::RegistryKey(HKEY root, const std::wstring& path, bool create) : root_(root) {
    HKEY handle = nullptr;
    const LSTATUS result =
        create ? RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_ALL_ACCESS, nullptr, &handle, nullptr)
               : RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &handle);
    if (result == ERROR_SUCCESS) handle_.Reset(handle);
}

bool RegistryKey::QueryString(const std::wstring& name, std::wstring& out) const {
    if (!handle_) return false;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(handle_.Get(), name.c_str(), nullptr, &type, nullptr, &size) !=
        ERROR_SUCCESS) {
        return false;
    }
    if (size == 0 || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
    // The data is read as bytes and taken apart into UTF-16 units here, so the
    // buffer always holds exactly the size the registry reported, odd or even.
    std::vector<BYTE> data(size);
    DWORD read = size;
    if (RegQueryValueExW(handle_.Get(), name.c_str(), nullptr, nullptr, data.data(), &read) !=
        ERROR_SUCCESS) {
        return false;
    }
    std::wstring text(size / 2, L'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<wchar_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    if (!text.empty() && text.back() == L'\0') text.pop_back();
    out = std::move(text);
    return true;
}

std::vector<std::wstring> RegistryKey::EnumerateValueNames() const {
    std::vector<std::wstring> names;
    if (!handle_) return names;
    // A call that fails at one index leaves out that value only: the ones
    // after it are still there to be read. Up to the number of values the key
    // reported every index is tried; past it (or without a count) a run of
    // failures ends the list, so a handle on which every call fails cannot
    // keep it going.
    DWORD count = 0;
    const bool counted = CountValues(count);
    std::vector<wchar_t> buffer;
    int failuresInARow = 0;
    for (DWORD index = 0;; ++index) {
        buffer.assign(kValueNameBuffer, L'\0');
        DWORD length = kValueNameBuffer;
        LSTATUS result = RegEnumValueW(handle_.Get(), index, buffer.data(), &length, nullptr,
                                       nullptr, nullptr, nullptr);
        // Value names are file paths, and a path may be longer than the
        // usual buffer (a backup in a long directory). Such a name is read
        // again with room for the longest name the registry allows, so that
        // neither it nor the values after it drop out of the record.
        if (result == ERROR_MORE_DATA) {
            buffer.assign(kLongestValueName + 1, L'\0');
            length = kLongestValueName + 1;
            result = RegEnumValueW(handle_.Get(), index, buffer.data(), &length, nullptr, nullptr,
                                   nullptr, nullptr);
        }
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result == ERROR_SUCCESS) {
            names.emplace_back(buffer.data(), length);
            failuresInARow = 0;
            continue;
        }
        ++failuresInARow;
        const bool pastTheCount = !counted || index + 1 >= count;
        if (pastTheCount && failuresInARow >= kFailuresThatEndTheList) break;
    }
    return names;
}

bool RegistryKey::CountValues(DWORD& count) const {
    if (!handle_) return false;
    DWORD values = 0;
    if (RegQueryInfoKeyW(handle_.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         &values, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    count = values;
    return true;
}

bool RegistryKey::DeleteSubkey(const std::wstring& name, bool evenWithValues) const {
    if (!handle_) return false;
    if (!evenWithValues) {
        RegistryKey subkey(handle_.Get(), name, false);
        DWORD values = 0;
        const bool counted = subkey.CountValues(values);
        subkey.Close();
        if (counted && values != 0) return true;
    }
    return RegDeleteKeyW(handle_.Get(), name.c_str()) == ERROR_SUCCESS;
}

}  // namespace morvane
