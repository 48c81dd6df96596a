// The per-product record of backups in the current user's registry, read and
// written; its format (the key, the entries' data, the markers) is
// BackupRecord.h. Nothing here raises or reports. A ProductRecord keeps its
// key open while it lives; the free functions close theirs before they
// return.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "backup/BackupRecord.h"
#include "backup/FileEntry.h"

namespace morvane {

// What a look-up found under a name.
enum class RecordLookup {
    Absent,      // no such entry: one may be written
    Present,     // the entry, decoded
    Unreadable,  // the record could not be opened or the value not read
};

// What removing an empty record did with the product's key.
enum class RecordRemoval {
    // It is gone, or there was none.
    Gone,
    // It still holds an entry, and stays.
    HoldsEntries,
    // It stays without an entry it could be counted to hold: its values
    // could not be counted, or its parent could not be opened, or the
    // deletion failed. An empty key is left in the registry.
    KeyLeft,
};

// One product's record, opened on its key. The key is created (opened for
// writing) at the first operation that needs it and stays open until the
// object goes, so that a pass or a commit opens the record once rather than
// once per file; RemoveIfEmpty and RemoveWhole close it first, and the next
// operation opens it again. ReadAll of a key not yet opened opens it for
// reading only, without keeping it, so that a pass that writes nothing
// creates no key. The free functions below are the one-shot forms of these
// operations.
class ProductRecord {
  public:
    // Whether the key stays open between operations, or each operation
    // opens and closes it as a one-shot form would.
    enum class KeyUse { KeptOpen, EachOperation };

    explicit ProductRecord(const std::wstring& productCode, KeyUse use = KeyUse::KeptOpen);
    ~ProductRecord();
    ProductRecord(const ProductRecord&) = delete;
    ProductRecord& operator=(const ProductRecord&) = delete;

    const std::wstring& ProductCode() const { return productCode_; }

    bool Write(const std::wstring& name, const std::wstring& data);
    RecordLookup LookUp(const std::wstring& name, FileEntry& entry);
    std::vector<FileEntry> ReadAll(bool* whole = nullptr) const;
    // ReadAll, and from then on LookUp answers from a copy of the record as
    // read, which this object's own Write, Delete and removals keep in step,
    // instead of asking the registry for each name. That holds only while no
    // one else writes the product's record: for one update pass, since the
    // installer runs one installation at a time. A record that could not be
    // read whole keeps no copy; nor does one after a write or deletion that
    // failed (what it left is not known): LookUp then asks the registry.
    std::vector<FileEntry> ReadAllKeepingCopy();
    bool Delete(const std::wstring& name);
    bool RemoveWhole(std::size_t entries);
    RecordRemoval RemoveIfEmpty();

    // Closes the key after an operation when each operation opens its own.
    void CloseUnlessKept() const;

    struct Key;

  private:
    // Applies this object's write (`data`) or deletion (null) of `name` to
    // the copy, if one is kept.
    void KeepInCopy(const std::wstring& name, const std::wstring* data);

    const std::wstring productCode_;
    const KeyUse use_;
    std::unique_ptr<Key> key_;
};

// Creates the product key (and the keys above it) if needed and sets the
// value `name` to `data`, replacing a value of that name. Answers whether the
// value was written; the record of a file that cannot be written must not be
// relied on.
bool WriteRecordEntry(const std::wstring& name, const std::wstring& data,
                      const std::wstring& productCode);

// The product's entry `name` (RecordEntryOf), telling a missing entry from one
// that could not be read. A value that exists but holds no string is Present with an empty
// BackupPath. Creates the product key when it is missing, as the write that
// follows a lookup would.
RecordLookup LookUpRecordEntry(const std::wstring& name, const std::wstring& productCode,
                               FileEntry& entry);

// One entry per value of the product's key that can be read, in the registry's
// enumeration order; empty without a key. A value that cannot be enumerated or
// read is left out of the list, and so stays in the record; `whole` (when
// given) then becomes false, as it does for a key that is there but cannot be
// opened. A value that holds no text is left out too, but counts as read.
std::vector<FileEntry> ReadRecordEntries(const std::wstring& productCode, bool* whole = nullptr);

// Deletes the product's entry `name`. True when it is gone, also when there
// was no such entry.
bool DeleteRecordEntry(const std::wstring& name, const std::wstring& productCode);

// Deletes the product's whole record, its entries with it, when it holds
// exactly `entries` values, then each parent key as RemoveRecordIfEmpty does:
// the end of a commit that forgot every entry it read. True when the
// product's key is gone; false (nothing deleted) when it holds another
// number of values, cannot be counted, or the key could not be deleted.
bool RemoveWholeRecord(const std::wstring& productCode, std::size_t entries);

// Deletes the product's key once no entry is left in it, then each parent key
// that is left without content: "Morvane Config" when no other product has a
// record, "Ostrakit" and "Velmora" when they hold no subkey and no value.
// "Software" is never deleted. A product without a key, or whose key still
// holds an entry (or cannot be counted), changes nothing.
RecordRemoval RemoveRecordIfEmpty(const std::wstring& productCode);

}  // namespace morvane
