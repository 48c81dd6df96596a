#include "backup/BackupStore.h"

#include <optional>

#include "registry/RegistryKey.h"

namespace morvane {
namespace {}  // namespace

// The key a HeldRecord keeps open.
struct HeldRecord::State {
    std::wstring productCode;
    std::optional<RegistryKey> key;  // opened for writing, or not yet
};

namespace {

// The holder of this thread. A plain pointer: a thread-local object with a
// destructor would have to outlive the module on threads that end after it
// is unloaded.
thread_local HeldRecord::State* held = nullptr;

// The held key of `productCode`, opened for writing now if need be; null
// when no holder lives for it or it cannot be opened.
const RegistryKey* HeldKey(const std::wstring& productCode) {
    if (!held || held->productCode != productCode) return nullptr;
    if (!held->key || held->key->Handle() == nullptr) {
        held->key.emplace(HKEY_CURRENT_USER, ProductKeyPath(productCode), true);
    }
    return held->key->Handle() != nullptr ? &*held->key : nullptr;
}

// The held key when it is open already: nothing is opened.
const RegistryKey* OpenHeldKey(const std::wstring& productCode) {
    if (!held || held->productCode != productCode || !held->key) return nullptr;
    return held->key->Handle() != nullptr ? &*held->key : nullptr;
}

void ReleaseHeldKey(const std::wstring& productCode) {
    if (held && held->productCode == productCode) held->key.reset();
}

// The product's key for writing: the held one, or one opened for this
// operation alone (`own`).
const RegistryKey* WritableKey(const std::wstring& productCode, std::optional<RegistryKey>& own) {
    if (held && held->productCode == productCode) return HeldKey(productCode);
    own.emplace(HKEY_CURRENT_USER, ProductKeyPath(productCode), true);
    return own->Handle() != nullptr ? &*own : nullptr;
}

// Whether `child` is gone from `parentPath` (or stays, as asked, for its
// values).
bool DeleteChild(const std::wstring& parentPath, const std::wstring& child, bool evenWithValues) {
    RegistryKey parent(HKEY_CURRENT_USER, parentPath, true);
    const bool deleted = parent.DeleteSubkey(child, evenWithValues);
    parent.Close();
    return deleted;
}

// The number of values of the product's key; false when it cannot be opened
// or asked, with `absent` set when it is not there at all.
bool CountEntries(const std::wstring& productCode, DWORD& count, bool* absent = nullptr) {
    if (const RegistryKey* key = OpenHeldKey(productCode)) return key->CountValues(count);
    const RegistryKey product(HKEY_CURRENT_USER, ProductKeyPath(productCode), false);
    if (absent != nullptr) {
        *absent = product.Handle() == nullptr && product.OpenStatus() == ERROR_FILE_NOT_FOUND;
    }
    return product.CountValues(count);
}

// Each parent of the product's key that is left without content goes.
void RemoveEmptyParents(const std::wstring& productCode) {
    const std::vector<RecordKeyToRemove> keys = RecordKeysToRemove(productCode);
    for (std::size_t i = 1; i < keys.size(); ++i) {
        DeleteChild(keys[i].parent, keys[i].child, keys[i].evenWithValues);
    }
}

}  // namespace

HeldRecord::HeldRecord(const std::wstring& productCode) {
    if (held != nullptr) return;
    state_ = std::make_unique<State>();
    state_->productCode = productCode;
    held = state_.get();
}

HeldRecord::~HeldRecord() {
    if (state_) held = nullptr;
}

bool WriteRecord(const std::wstring& name, const std::wstring& data,
                 const std::wstring& productCode) {
    std::optional<RegistryKey> own;
    const RegistryKey* key = WritableKey(productCode, own);
    if (key == nullptr) return false;
    return key->SetString(name, data);
}

RecordLookup LookUpRecord(const std::wstring& name, const std::wstring& productCode,
                          FileEntry& entry) {
    // Created rather than opened: a missing key then needs no telling apart
    // from one that could not be opened.
    std::optional<RegistryKey> own;
    const RegistryKey* key = WritableKey(productCode, own);
    if (key == nullptr) return RecordLookup::Unreadable;
    RegistryValue value;
    const LSTATUS read = key->ReadValue(name, value);
    if (read == ERROR_FILE_NOT_FOUND) return RecordLookup::Absent;
    if (read != ERROR_SUCCESS) return RecordLookup::Unreadable;
    // Empty data and values of other types name no backup.
    const bool holdsText = (value.type == REG_SZ || value.type == REG_EXPAND_SZ) && value.size != 0;
    entry = RecordEntryOf(name, holdsText ? value.text : std::wstring());
    return RecordLookup::Present;
}

std::vector<FileEntry> ReadAllRecords(const std::wstring& productCode, bool* whole) {
    std::vector<FileEntry> entries;
    if (whole != nullptr) *whole = true;
    std::optional<RegistryKey> own;
    const RegistryKey* key = OpenHeldKey(productCode);
    if (key == nullptr) {
        own.emplace(HKEY_CURRENT_USER, ProductKeyPath(productCode), false);
        key = &*own;
        if (key->Handle() == nullptr) {
            // Only a key that is not there holds nothing.
            if (whole != nullptr) *whole = own->OpenStatus() == ERROR_FILE_NOT_FOUND;
            return entries;
        }
    }
    for (const RegistryValue& value : key->EnumerateValues(whole)) {
        // Not a string: not this record's to act on, and it stays where it is.
        if ((value.type != REG_SZ && value.type != REG_EXPAND_SZ) || value.size == 0) continue;
        entries.push_back(RecordEntryOf(value.name, value.text));
    }
    return entries;
}

bool DeleteRecord(const std::wstring& name, const std::wstring& productCode) {
    std::optional<RegistryKey> own;
    const RegistryKey* key = WritableKey(productCode, own);
    if (key == nullptr) return false;
    const LSTATUS result = RegDeleteValueW(key->Handle(), name.c_str());
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool RemoveWholeRecord(const std::wstring& productCode, std::size_t entries) {
    DWORD count = 0;
    if (!CountEntries(productCode, count) || count != entries) return false;
    // A key with open handles is only marked for deletion: the held one goes
    // first.
    ReleaseHeldKey(productCode);
    const RecordKeyToRemove product = RecordKeysToRemove(productCode).front();
    const RegistryKey parent(HKEY_CURRENT_USER, product.parent, true);
    if (!parent.DeleteSubkey(product.child, true)) return false;
    RemoveEmptyParents(productCode);
    return true;
}

RecordRemoval RemoveBackupRecord(const std::wstring& productCode) {
    DWORD entries = 0;
    bool absent = false;
    if (!CountEntries(productCode, entries, &absent)) {
        return absent ? RecordRemoval::Gone : RecordRemoval::KeyLeft;
    }
    if (entries != 0) return RecordRemoval::HoldsEntries;
    ReleaseHeldKey(productCode);
    // Each step runs whatever the one before achieved: a parent that still
    // has content refuses to go, and that is the intended outcome.
    const std::vector<RecordKeyToRemove> keys = RecordKeysToRemove(productCode);
    const bool gone = DeleteChild(keys.front().parent, keys.front().child, true);
    RemoveEmptyParents(productCode);
    return gone ? RecordRemoval::Gone : RecordRemoval::KeyLeft;
}

}  // namespace morvane
