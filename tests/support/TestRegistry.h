// Registry content for tests, under HKEY_CURRENT_USER, in both builds: the
// real registry of the Wine prefix, or the stand-in's. These helpers call the
// registry functions directly, around the product code, so a test can prepare
// and check keys and values independently of the code under test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvane::test {

struct TestRegistryValue {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
};

// Deletes the key at `path` with everything below it; nothing when missing.
void DeleteRegistryTree(const std::wstring& path);
void CreateRegistryKey(const std::wstring& path);
// Sets a value, creating the key and its parents.
void SetRegistryBytes(const std::wstring& path, const std::wstring& name, std::uint32_t type,
                      const std::vector<std::uint8_t>& data);
// The UTF-16 units of `text` as little-endian bytes, then `terminators` NULs.
void SetRegistryText(const std::wstring& path, const std::wstring& name, std::uint32_t type,
                     const std::wstring& text, int terminators = 1);
bool RegistryKeyExists(const std::wstring& path);
// False when the key or the value does not exist.
bool GetRegistryValue(const std::wstring& path, const std::wstring& name, TestRegistryValue& value);
// The data of a REG_SZ value without its terminating NUL; empty when missing.
std::wstring RegistryText(const std::wstring& path, const std::wstring& name);
// In the registry's enumeration order.
std::vector<std::wstring> RegistryValueNames(const std::wstring& path);
std::vector<std::wstring> RegistrySubkeyNames(const std::wstring& path);

// The key of a product's backup record, below HKEY_CURRENT_USER.
std::wstring BackupRecordKey(const std::wstring& productCode);

// The identity a created-file entry keeps of the file at `path`, as the
// record writes it; empty when the file cannot be opened.
std::wstring CreatedAsOf(const std::wstring& path);

}  // namespace morvane::test
