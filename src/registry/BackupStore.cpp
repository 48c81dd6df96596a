#include "registry/BackupStore.h"

#include "filesystem/PathUtils.h"
#include "registry/RegistryKey.h"

namespace morvane {

const wchar_t* const kBackupStoreBasePath = L"Software\\Velmora\\Ostrakit\\Morvane Config\\";

namespace {

std::wstring ProductKeyPath(const std::wstring& productCode) {
    return kBackupStoreBasePath + productCode;
}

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

RecordEntry Decoded(const std::wstring& name, const std::wstring& data) {
    std::vector<std::wstring> pieces;
    SplitText(L"|", data, pieces);
    RecordEntry entry;
    entry.Path = name;
    // Empty data gives no pieces: the entry then names no backup.
    if (!pieces.empty()) entry.BackupPath = pieces.front();
    entry.KeepBackup = pieces.size() > 1;
    return entry;
}

void DeleteChild(const wchar_t* parentPath, const wchar_t* child, bool evenWithValues) {
    RegistryKey parent(HKEY_CURRENT_USER, parentPath, true);
    parent.DeleteSubkey(child, evenWithValues);
    parent.Close();
}

// The number of values of the product's key; false when it cannot be opened
// or asked.
bool CountEntries(const std::wstring& productCode, DWORD& count) {
    RegistryKey product(HKEY_CURRENT_USER, ProductKeyPath(productCode), false);
    if (product.Handle() == nullptr) return false;
    const bool counted =
        RegQueryInfoKeyW(product.Handle(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         &count, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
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
                          RecordEntry& entry) {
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
    entry = Decoded(name, data);
    return RecordLookup::Present;
}

std::vector<RecordEntry> ReadAllRecords(const std::wstring& productCode) {
    std::vector<RecordEntry> entries;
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
        entries.push_back(Decoded(name, data));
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
    DeleteChild(L"Software\\Velmora\\Ostrakit\\Morvane Config", productCode.c_str(), true);
    DeleteChild(L"Software\\Velmora\\Ostrakit", L"Morvane Config", true);
    DeleteChild(L"Software\\Velmora", L"Ostrakit", false);
    DeleteChild(L"Software", L"Velmora", false);
}

}  // namespace morvane
