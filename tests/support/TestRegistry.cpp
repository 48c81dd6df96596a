#include "support/TestRegistry.h"

#include <gtest/gtest.h>

#include "backup/BackupRecord.h"
#include "backup/BackupStore.h"
#include "filesystem/FileHandle.h"
#include "filesystem/LinkCheck.h"
#include "registry/RegistryApi.h"
#include "registry/RegistryKey.h"
#include "support/TestFiles.h"

namespace morvane::test {
namespace {

using Key = UniqueHandle<RegistryKeyTraits>;

// The key at `path` opened (with `create`, created) with every right; empty
// when that fails.
Key OpenKey(const std::wstring& path, bool create) {
    HKEY handle = nullptr;
    const LSTATUS r =
        create ? RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                 nullptr, &handle, nullptr)
               : RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &handle);
    return Key(r == ERROR_SUCCESS ? handle : nullptr);
}

}  // namespace

void DeleteRegistryTree(const std::wstring& path) {
    for (const std::wstring& child : RegistrySubkeyNames(path)) {
        DeleteRegistryTree(path + L"\\" + child);
    }
    RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
}

void CreateRegistryKey(const std::wstring& path) {
    const Key key = OpenKey(path, true);
    if (key.Get() == nullptr) ADD_FAILURE() << "cannot create " << Narrow(path);
}

void SetRegistryBytes(const std::wstring& path, const std::wstring& name, std::uint32_t type,
                      const std::vector<std::uint8_t>& data) {
    const Key key = OpenKey(path, true);
    if (key.Get() == nullptr || RegSetValueExW(key.Get(), name.c_str(), 0, type, data.data(),
                                               static_cast<DWORD>(data.size())) != ERROR_SUCCESS) {
        ADD_FAILURE() << "cannot set " << Narrow(path) << " " << Narrow(name);
    }
}

void SetRegistryText(const std::wstring& path, const std::wstring& name, std::uint32_t type,
                     const std::wstring& text, int terminators) {
    std::vector<std::uint8_t> data;
    auto put = [&data](wchar_t unit) {
        data.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        data.push_back(static_cast<std::uint8_t>((unit >> 8) & 0xFF));
    };
    for (const wchar_t unit : text) put(unit);
    for (int i = 0; i < terminators; ++i) put(0);
    SetRegistryBytes(path, name, type, data);
}

bool RegistryKeyExists(const std::wstring& path) { return OpenKey(path, false).IsValid(); }

bool GetRegistryValue(const std::wstring& path, const std::wstring& name,
                      TestRegistryValue& value) {
    const Key key = OpenKey(path, false);
    if (key.Get() == nullptr) return false;
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, nullptr, &size) !=
        ERROR_SUCCESS) {
        return false;
    }
    value.type = type;
    value.data.assign(size, 0);
    if (size == 0) return true;
    return RegQueryValueExW(key.Get(), name.c_str(), nullptr, nullptr, value.data.data(), &size) ==
           ERROR_SUCCESS;
}

std::wstring RegistryText(const std::wstring& path, const std::wstring& name) {
    TestRegistryValue value;
    if (!GetRegistryValue(path, name, value)) return std::wstring();
    std::wstring text;
    for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
        text += static_cast<wchar_t>(value.data[i] | (value.data[i + 1] << 8));
    }
    if (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

std::vector<std::wstring> RegistryValueNames(const std::wstring& path) {
    std::vector<std::wstring> names;
    const Key key = OpenKey(path, false);
    if (key.Get() == nullptr) return names;
    for (DWORD i = 0;; ++i) {
        std::vector<wchar_t> buffer(32768);
        DWORD count = static_cast<DWORD>(buffer.size());
        if (RegEnumValueW(key.Get(), i, buffer.data(), &count, nullptr, nullptr, nullptr,
                          nullptr) != ERROR_SUCCESS) {
            break;
        }
        names.emplace_back(buffer.data(), count);
    }
    return names;
}

std::vector<std::wstring> RegistrySubkeyNames(const std::wstring& path) {
    std::vector<std::wstring> names;
    const Key key = OpenKey(path, false);
    if (key.Get() == nullptr) return names;
    for (DWORD i = 0;; ++i) {
        wchar_t buffer[256];
        DWORD count = 256;
        if (RegEnumKeyExW(key.Get(), i, buffer, &count, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        names.emplace_back(buffer, count);
    }
    return names;
}

std::wstring BackupRecordKey(const std::wstring& productCode) {
    return kBackupStoreBasePath + productCode;
}

std::wstring CreatedAsOf(const std::wstring& path) {
    const FileHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    FileIdentity identity;
    if (!file.IsValid() || !IdentityOf(file.Get(), identity)) return std::wstring();
    return CreatedAsText(identity);
}

}  // namespace morvane::test
