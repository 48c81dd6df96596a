#include "backup/BackupStore.h"

#include <optional>

#include "registry/RegistryKey.h"

namespace morvane {

// The key a ProductRecord keeps open: opened for writing, or not yet.
struct ProductRecord::Key {
    std::optional<RegistryKey> key;
};

namespace {

// The product's key for writing, opened now if need be; null when it cannot
// be opened.
const RegistryKey* WritableKey(std::optional<RegistryKey>& key, const std::wstring& productCode) {
    if (!key || key->Handle() == nullptr) {
        key.emplace(HKEY_CURRENT_USER, ProductKeyPath(productCode), true);
    }
    return key->Handle() != nullptr ? &*key : nullptr;
}

// The key when it is open already: nothing is opened.
const RegistryKey* OpenKey(const std::optional<RegistryKey>& key) {
    return key && key->Handle() != nullptr ? &*key : nullptr;
}

// Whether `child` is gone from `parentPath` (or stays, as asked, for its
// values).
bool DeleteChild(const std::wstring& parentPath, const std::wstring& child, bool evenWithValues) {
    RegistryKey parent(HKEY_CURRENT_USER, parentPath, true);
    const bool deleted = parent.DeleteSubkey(child, evenWithValues);
    parent.Close();
    return deleted;
}

// The number of values of the product's key, through `open` when it is open;
// false when it cannot be opened or asked, with `absent` set when it is not
// there at all.
bool CountEntries(const RegistryKey* open, const std::wstring& productCode, DWORD& count,
                  bool* absent = nullptr) {
    if (open != nullptr) return open->CountValues(count);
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

ProductRecord::ProductRecord(const std::wstring& productCode, KeyUse use)
    : productCode_(productCode), use_(use), key_(std::make_unique<Key>()) {}

ProductRecord::~ProductRecord() = default;

void ProductRecord::CloseUnlessKept() const {
    if (use_ == KeyUse::EachOperation) key_->key.reset();
}

namespace {

// Closes a record's key when the operation it was made in returns.
class OperationEnd {
  public:
    explicit OperationEnd(const ProductRecord& record) : record_(record) {}
    ~OperationEnd() { record_.CloseUnlessKept(); }
    OperationEnd(const OperationEnd&) = delete;
    OperationEnd& operator=(const OperationEnd&) = delete;

  private:
    const ProductRecord& record_;
};

}  // namespace

bool ProductRecord::Write(const std::wstring& name, const std::wstring& data) {
    const OperationEnd end(*this);
    const RegistryKey* key = WritableKey(key_->key, productCode_);
    if (key == nullptr) return false;
    return key->SetString(name, data);
}

RecordLookup ProductRecord::LookUp(const std::wstring& name, FileEntry& entry) {
    const OperationEnd end(*this);
    // Created rather than opened: a missing key then needs no telling apart
    // from one that could not be opened.
    const RegistryKey* key = WritableKey(key_->key, productCode_);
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

std::vector<FileEntry> ProductRecord::ReadAll(bool* whole) const {
    const OperationEnd end(*this);
    std::vector<FileEntry> entries;
    if (whole != nullptr) *whole = true;
    std::optional<RegistryKey> own;
    const RegistryKey* key = OpenKey(key_->key);
    if (key == nullptr) {
        own.emplace(HKEY_CURRENT_USER, ProductKeyPath(productCode_), false);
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

bool ProductRecord::Delete(const std::wstring& name) {
    const OperationEnd end(*this);
    const RegistryKey* key = WritableKey(key_->key, productCode_);
    if (key == nullptr) return false;
    const LSTATUS result = RegDeleteValueW(key->Handle(), name.c_str());
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool ProductRecord::RemoveWhole(std::size_t entries) {
    const OperationEnd end(*this);
    DWORD count = 0;
    if (!CountEntries(OpenKey(key_->key), productCode_, count) || count != entries) return false;
    // A key with open handles is only marked for deletion: ours goes first.
    key_->key.reset();
    const RecordKeyToRemove product = RecordKeysToRemove(productCode_).front();
    const RegistryKey parent(HKEY_CURRENT_USER, product.parent, true);
    if (!parent.DeleteSubkey(product.child, true)) return false;
    RemoveEmptyParents(productCode_);
    return true;
}

RecordRemoval ProductRecord::RemoveIfEmpty() {
    const OperationEnd end(*this);
    DWORD entries = 0;
    bool absent = false;
    if (!CountEntries(OpenKey(key_->key), productCode_, entries, &absent)) {
        return absent ? RecordRemoval::Gone : RecordRemoval::KeyLeft;
    }
    if (entries != 0) return RecordRemoval::HoldsEntries;
    key_->key.reset();
    // Each step runs whatever the one before achieved: a parent that still
    // has content refuses to go, and that is the intended outcome.
    const std::vector<RecordKeyToRemove> keys = RecordKeysToRemove(productCode_);
    const bool gone = DeleteChild(keys.front().parent, keys.front().child, true);
    RemoveEmptyParents(productCode_);
    return gone ? RecordRemoval::Gone : RecordRemoval::KeyLeft;
}

bool WriteRecordEntry(const std::wstring& name, const std::wstring& data,
                      const std::wstring& productCode) {
    return ProductRecord(productCode).Write(name, data);
}

RecordLookup LookUpRecordEntry(const std::wstring& name, const std::wstring& productCode,
                               FileEntry& entry) {
    return ProductRecord(productCode).LookUp(name, entry);
}

std::vector<FileEntry> ReadRecordEntries(const std::wstring& productCode, bool* whole) {
    return ProductRecord(productCode).ReadAll(whole);
}

bool DeleteRecordEntry(const std::wstring& name, const std::wstring& productCode) {
    return ProductRecord(productCode).Delete(name);
}

bool RemoveWholeRecord(const std::wstring& productCode, std::size_t entries) {
    return ProductRecord(productCode).RemoveWhole(entries);
}

RecordRemoval RemoveRecordIfEmpty(const std::wstring& productCode) {
    return ProductRecord(productCode).RemoveIfEmpty();
}

}  // namespace morvane
