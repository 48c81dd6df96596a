#include "registry/RegistryKey.h"

#include <algorithm>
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
// Bytes a value's data is first read into: a long path and its markers.
constexpr DWORD kFirstDataGuess = 1024;

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// The text of string data: its bytes taken as little-endian UTF-16 units, odd
// or even in number (a last odd byte is dropped), without one closing NUL.
std::wstring TextOfData(const BYTE* data, DWORD size) {
    std::wstring text(size / 2, L'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<wchar_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    if (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

}  // namespace

RegistryKey::RegistryKey(HKEY root, const std::wstring& path, bool create) : root_(root) {
    HKEY handle = nullptr;
    const LSTATUS result =
        create ? RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_ALL_ACCESS, nullptr, &handle, nullptr)
               : RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &handle);
    status_ = result;
    if (result == ERROR_SUCCESS) handle_.Reset(handle);
}

LSTATUS RegistryKey::ReadValue(const std::wstring& name, RegistryValue& value) const {
    if (!handle_) return ERROR_INVALID_HANDLE;
    std::vector<BYTE> data(kFirstDataGuess);
    DWORD type = REG_NONE;
    DWORD size = static_cast<DWORD>(data.size());
    LSTATUS result =
        RegQueryValueExW(handle_.Get(), name.c_str(), nullptr, &type, data.data(), &size);
    // Longer than the guess: the call gave the size, and the value is read
    // again whole. A value that grows in between fails the read.
    if (result == ERROR_MORE_DATA) {
        data.resize(size);
        result = RegQueryValueExW(handle_.Get(), name.c_str(), nullptr, &type, data.data(), &size);
    }
    if (result != ERROR_SUCCESS) return result;
    value.name = name;
    value.type = type;
    value.size = size;
    value.text = IsText(type) ? TextOfData(data.data(), size) : std::wstring();
    return ERROR_SUCCESS;
}

bool RegistryKey::QueryString(const std::wstring& name, std::wstring& out) const {
    RegistryValue value;
    if (ReadValue(name, value) != ERROR_SUCCESS) return false;
    if (value.size == 0 || !IsText(value.type)) return false;
    out = std::move(value.text);
    return true;
}

std::vector<RegistryValue> RegistryKey::EnumerateValues(bool* whole) const {
    std::vector<RegistryValue> values;
    if (whole != nullptr) *whole = handle_.IsValid();
    if (!handle_) return values;
    // A call that fails at one index leaves out that value only: the ones
    // after it are still there to be read. Up to the number of values the key
    // reported every index is tried; past it (or without a count) a run of
    // failures ends the list, so a handle on which every call fails cannot
    // keep it going. The buffers start at the longest name and data the key
    // reported, so that each value takes one call.
    DWORD count = 0;
    DWORD longestName = 0;
    DWORD longestData = 0;
    const bool counted =
        RegQueryInfoKeyW(handle_.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         &count, &longestName, &longestData, nullptr, nullptr) == ERROR_SUCCESS;
    std::vector<wchar_t> name(counted ? longestName + 1 : kValueNameBuffer);
    std::vector<BYTE> data(counted ? std::max<DWORD>(longestData, 2) : kFirstDataGuess);
    int failuresInARow = 0;
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD type = REG_NONE;
        DWORD size = static_cast<DWORD>(data.size());
        LSTATUS result = RegEnumValueW(handle_.Get(), index, name.data(), &nameLength, nullptr,
                                       &type, data.data(), &size);
        // Value names are file paths, and a path may be longer than the
        // usual buffer (a backup in a long directory); a value may have
        // grown since the count. Such a value is read again with room for
        // the longest name the registry allows and the data's size, so that
        // neither it nor the values after it drop out of the record.
        if (result == ERROR_MORE_DATA) {
            name.resize(std::max<std::size_t>(name.size(), kLongestValueName + 1));
            data.resize(std::max<std::size_t>(data.size(), size));
            nameLength = static_cast<DWORD>(name.size());
            size = static_cast<DWORD>(data.size());
            result = RegEnumValueW(handle_.Get(), index, name.data(), &nameLength, nullptr, &type,
                                   data.data(), &size);
        }
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result == ERROR_SUCCESS) {
            RegistryValue value;
            value.name.assign(name.data(), nameLength);
            value.type = type;
            value.size = size;
            if (IsText(type)) value.text = TextOfData(data.data(), size);
            values.push_back(std::move(value));
            failuresInARow = 0;
            continue;
        }
        ++failuresInARow;
        if (whole != nullptr) *whole = false;
        const bool pastTheCount = !counted || index + 1 >= count;
        if (pastTheCount && failuresInARow >= kFailuresThatEndTheList) break;
    }
    return values;
}

std::vector<std::wstring> RegistryKey::EnumerateValueNames() const {
    std::vector<std::wstring> names;
    for (RegistryValue& value : EnumerateValues()) names.push_back(std::move(value.name));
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

bool RegistryKey::SetString(const std::wstring& name, const std::wstring& text) const {
    if (Handle() == nullptr) return false;
    std::vector<BYTE> bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (const wchar_t unit : text) {
        bytes.push_back(static_cast<BYTE>(unit & 0xFF));
        bytes.push_back(static_cast<BYTE>((unit >> 8) & 0xFF));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return RegSetValueExW(Handle(), name.c_str(), 0, REG_SZ, bytes.data(),
                          static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

bool RegistryKey::DeleteValue(const std::wstring& name) const {
    if (Handle() == nullptr) return false;
    const LSTATUS result = RegDeleteValueW(Handle(), name.c_str());
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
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
