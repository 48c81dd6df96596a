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

void DeleteChild(const wchar_t* parentPath, const wchar_t* child, bool evenWithValues) {
    RegistryKey parent(HKEY_CURRENT_USER, parentPath, true);
    parent.DeleteSubkey(child, evenWithValues);
    parent.Close();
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

void ReadRecord(FileEntry& entry, const std::wstring& name, const std::wstring& productCode) {
    RegistryKey key(HKEY_CURRENT_USER, ProductKeyPath(productCode), false);
    if (key.Handle() == nullptr) return;
    std::wstring data;
    key.QueryString(name, data);
    key.Close();
    std::vector<std::wstring> pieces;
    SplitText(L"|", data, pieces);
    // Data that could not be read gives no pieces: the entry then names no
    // backup, and rollback and commit leave its file alone.
    entry.Path = name;
    entry.BackupPath = pieces.empty() ? std::wstring() : pieces.front();
    entry.KeepBackup = pieces.size() > 1;
}

void ReadAllRecords(const std::wstring& productCode, std::vector<FileEntry>& entries) {
    entries.clear();
    RegistryKey key(HKEY_CURRENT_USER, ProductKeyPath(productCode), false);
    if (key.Handle() == nullptr) return;
    const std::vector<std::wstring> names = key.EnumerateValueNames();
    key.Close();
    for (const std::wstring& name : names) {
        FileEntry entry;
        ReadRecord(entry, name, productCode);
        entries.push_back(std::move(entry));
    }
}

void RemoveBackupRecord(const std::wstring& productCode) {
    {
        RegistryKey product(HKEY_CURRENT_USER, ProductKeyPath(productCode), false);
        if (product.Handle() == nullptr) return;
        product.Close();
    }
    // Each step runs whatever the one before achieved: a parent that still
    // has content refuses to go, and that is the intended outcome.
    DeleteChild(L"Software\\Velmora\\Ostrakit\\Morvane Config", productCode.c_str(), true);
    DeleteChild(L"Software\\Velmora\\Ostrakit", L"Morvane Config", true);
    DeleteChild(L"Software\\Velmora", L"Ostrakit", false);
    DeleteChild(L"Software", L"Velmora", false);
}

}  // namespace morvane
