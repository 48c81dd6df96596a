#include "backup/BackupStore.h"

#include <optional>
#include <unordered_map>

#include "registry/RegistryKey.h"
#include "text/CaseTable.h"

namespace morvane {

// A copy of a record's values: each value's data as LookUp decodes it (empty
// for one that holds no text), under its name folded as the registry
// compares names, letter case aside.
struct RecordCopy {
    CaseTable cases;
    std::unordered_map<std::wstring, std::wstring> data;

    // Raises CaseMappingFailed when the platform refuses to map a name.
    std::wstring Folded(const std::wstring& name) const {
        std::wstring folded = name;
        for (wchar_t& c : folded) c = cases.Upper(c);
        return folded;
    }
};

// The key a ProductRecord keeps open: opened for writing, or not yet; and
// the copy of the record it answers look-ups from, once one was kept.
struct ProductRecord::Key {
    std::optional<RegistryKey> key;
    std::optional<RecordCopy> copy;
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

// Whether a value holds a string: empty data and values of other types name
// no backup.
bool HoldsText(const RegistryValue& value) {
    return (value.type == REG_SZ || value.type == REG_EXPAND_SZ) && value.size != 0;
}

// What a value's data says to LookUp: its text, or nothing.
const std::wstring& DataOf(const RegistryValue& value) {
    static const std::wstring kNone;
    return HoldsText(value) ? value.text : kNone;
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
    const bool written = key != nullptr && key->SetString(name, data);
    if (written) {
        KeepInCopy(name, &data);
    } else {
        // What a refused write left in the record is not known.
        key_->copy.reset();
    }
    return written;
}

void ProductRecord::KeepInCopy(const std::wstring& name, const std::wstring* data) {
    if (!key_->copy) return;
    try {
        std::wstring folded = key_->copy->Folded(name);
        if (data != nullptr) {
            key_->copy->data[std::move(folded)] = *data;
        } else {
            key_->copy->data.erase(folded);
        }
    } catch (...) {
        // A copy that missed a change must not answer again.
        key_->copy.reset();
    }
}

RecordLookup ProductRecord::LookUp(const std::wstring& name, FileEntry& entry) {
    const OperationEnd end(*this);
    if (key_->copy) {
        try {
            const auto found = key_->copy->data.find(key_->copy->Folded(name));
            if (found == key_->copy->data.end()) return RecordLookup::Absent;
            entry = RecordEntryOf(name, found->second);
            return RecordLookup::Present;
        } catch (const CaseMappingFailed&) {
            // The name could not be folded: the registry answers instead.
        }
    }
    // Created rather than opened: a missing key then needs no telling apart
    // from one that could not be opened.
    const RegistryKey* key = WritableKey(key_->key, productCode_);
    if (key == nullptr) return RecordLookup::Unreadable;
    RegistryValue value;
    const LSTATUS read = key->ReadValue(name, value);
    if (read == ERROR_FILE_NOT_FOUND) return RecordLookup::Absent;
    if (read != ERROR_SUCCESS) return RecordLookup::Unreadable;
    entry = RecordEntryOf(name, DataOf(value));
    return RecordLookup::Present;
}

namespace {

// Every value of the product's key, through `open` when it is open; empty
// without a key. `whole` as for ReadAll.
std::vector<RegistryValue> ValuesOf(const RegistryKey* open, const std::wstring& productCode,
                                    bool& whole) {
    whole = true;
    if (open != nullptr) return open->EnumerateValues(&whole);
    const RegistryKey own(HKEY_CURRENT_USER, ProductKeyPath(productCode), false);
    if (own.Handle() == nullptr) {
        // Only a key that is not there holds nothing.
        whole = own.OpenStatus() == ERROR_FILE_NOT_FOUND;
        return {};
    }
    return own.EnumerateValues(&whole);
}

// The entries of `values` that name something: a value that holds no string
// is not this record's to act on, and stays where it is.
std::vector<FileEntry> EntriesOf(const std::vector<RegistryValue>& values) {
    std::vector<FileEntry> entries;
    for (const RegistryValue& value : values) {
        if (!HoldsText(value)) continue;
        entries.push_back(RecordEntryOf(value.name, value.text));
    }
    return entries;
}

}  // namespace

std::vector<FileEntry> ProductRecord::ReadAll(bool* whole) const {
    const OperationEnd end(*this);
    bool read = true;
    const std::vector<RegistryValue> values = ValuesOf(OpenKey(key_->key), productCode_, read);
    if (whole != nullptr) *whole = read;
    return EntriesOf(values);
}

std::vector<FileEntry> ProductRecord::ReadAllKeepingCopy() {
    const OperationEnd end(*this);
    bool whole = true;
    const std::vector<RegistryValue> values = ValuesOf(OpenKey(key_->key), productCode_, whole);
    key_->copy.reset();
    if (whole) {
        try {
            RecordCopy& copy = key_->copy.emplace();
            for (const RegistryValue& value : values) {
                copy.data[copy.Folded(value.name)] = DataOf(value);
            }
        } catch (const CaseMappingFailed&) {
            key_->copy.reset();
        }
    }
    return EntriesOf(values);
}

bool ProductRecord::Delete(const std::wstring& name) {
    const OperationEnd end(*this);
    const RegistryKey* key = WritableKey(key_->key, productCode_);
    if (key == nullptr) return false;
    const LSTATUS result = RegDeleteValueW(key->Handle(), name.c_str());
    const bool gone = result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
    if (gone) {
        KeepInCopy(name, nullptr);
    } else {
        key_->copy.reset();
    }
    return gone;
}

bool ProductRecord::RemoveWhole(std::size_t entries) {
    const OperationEnd end(*this);
    DWORD count = 0;
    if (!CountEntries(OpenKey(key_->key), productCode_, count) || count != entries) return false;
    // A key with open handles is only marked for deletion: ours goes first.
    key_->key.reset();
    const RecordKeyToRemove product = RecordKeysToRemove(productCode_).front();
    const RegistryKey parent(HKEY_CURRENT_USER, product.parent, true);
    if (!parent.DeleteSubkey(product.child, true)) {
        key_->copy.reset();
        return false;
    }
    if (key_->copy) key_->copy->data.clear();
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
    // The key held no value: the copy holds none either, unless it missed
    // a change.
    if (key_->copy && !key_->copy->data.empty()) key_->copy.reset();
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
