#include "backup/BackupStore.h"

#include "registry/RegistryKey.h"

namespace morvane {
namespace {

// The stored form of a text: its UTF-16 units as little-endian bytes and the
// terminating NUL, (length + 1) * 2 bytes.
std::vector<BYTE> RegistryText(const std::wstring& text) {
    std::vector<BYTE> bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (const wchar_t unit : text) {
        bytes.push_back(static_cast<BYTE>(unit & 0xFF));
        bytes.push_back(static_cast<BYTE>((unit >> 8) & 0xFF));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

void DeleteChild(const std::wstring& parentPath, const std::wstring& child, bool evenWithValues) {
    RegistryKey parent(HKEY_CURRENT_USER, parentPath, true);
    parent.DeleteSubkey(child, evenWithValues);
    parent.Close();
}

// The number of values of the product's key; false when it cannot be opened
// or asked.
bool CountEntries(const std::wstring& productCode, DWORD& count) {
    RegistryKey product(HKEY_CURRENT_USER, ProductKeyPath(productCode), false);
    const bool counted = product.CountValues(count);
    product.Close();
    return counted;
}

}  // namespace

bool WriteRecord(const std::wstring& name, const std::wstring& data,
                 const std::wstring& productCode) {
    RegistryKey key(HKEY_CURRENT_USER, ProductKeyPath(productCode), true);
    if (key.Handle() == nullptr) return false;
    const std::vector<BYTE> bytes = RegistryText(data);
    const bool written = RegSetValueExW(key.Handle(), name.c_str(), 0, REG_SZ, bytes.data(),
                                        static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
    key.Close();
    return written;
}

RecordLookup LookUpRecord(const std::wstring& name, const std::wstring& productCode,
                          FileEntry& entry) {
    // Created rather than opened: a missing key then needs no telling apart
    // from one that could not be opened.
    RegistryKey key(HKEY_CURRENT_USER, ProductKeyPath(productCode), true);
    if (key.Handle() == nullptr) return RecordLookup::Unreadable;
    DWORD type = REG_NONE;
    DWORD size = 0;
    const LSTATUS probed =
        RegQueryValueExW(key.Handle(), name.c_str(), nullptr, &type, nullptr, &size);
    if (probed == ERROR_FILE_NOT_FOUND) return RecordLookup::Absent;
    if (probed != ERROR_SUCCESS) return RecordLookup::Unreadable;
    std::wstring data;
    // Empty data and values of other types name no backup; a string that
    // is there and cannot be read is not known.
    const bool holdsText = (type == REG_SZ || type == REG_EXPAND_SZ) && size != 0;
    if (holdsText && !key.QueryString(name, data)) return RecordLookup::Unreadable;
    key.Close();
    entry = RecordEntryOf(name, data);
    return RecordLookup::Present;
}

std::vector<FileEntry> ReadAllRecords(const std::wstring& productCode) {
    std::vector<FileEntry> entries;
    RegistryKey key(HKEY_CURRENT_USER, ProductKeyPath(productCode), false);
    if (key.Handle() == nullptr) return entries;
    const std::vector<std::wstring> names = key.EnumerateValueNames();
    for (const std::wstring& name : names) {
        std::wstring data;
        if (!key.QueryString(name, data)) {
            // Not a string, or not readable now: either way not this
            // record's to act on, and it stays where it is.
            continue;
        }
        entries.push_back(RecordEntryOf(name, data));
    }
    key.Close();
    return entries;
}

bool DeleteRecord(const std::wstring& name, const std::wstring& productCode) {
    RegistryKey key(HKEY_CURRENT_USER, ProductKeyPath(productCode), true);
    if (key.Handle() == nullptr) return false;
    const LSTATUS result = RegDeleteValueW(key.Handle(), name.c_str());
    key.Close();
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

void RemoveBackupRecord(const std::wstring& productCode) {
    DWORD entries = 0;
    if (!CountEntries(productCode, entries) || entries != 0) return;
    // Each step runs whatever the one before achieved: a parent that still
    // has content refuses to go, and that is the intended outcome.
    for (const RecordKeyToRemove& key : RecordKeysToRemove(productCode)) {
        DeleteChild(key.parent, key.child, key.evenWithValues);
    }
}

}  // namespace morvane
