/*
 * Keeps, under the current user's registry, one key per product whose values tell how each file
 * can be given back: the value's name is the file's path, its data the fields of a GiveBackEntry.
 * A change is first staged as a waiting value, the same name with ">" before it, and the look-ups
 * of settled entries and marks pass it over. CarryOutPending then moves the change to the plain
 * name, or DropPending deletes it unused. GiveBackStore does the same work through one key it
 * keeps open and remembers what it staged, while the free functions open the key anew for each
 * call.
 */
#include "backup/GiveBackStore.h"

#include "backup/BackupRecord.h"
#include "filesystem/PathCompare.h"
#include "registry/RegistryKey.h"

#include <memory>
#include <optional>

namespace morvane {

// The key a GiveBackStore keeps open.
struct GiveBackStore::Key {
    // Empty until the first use; once set it may still hold no handle, when a read found no store.
    std::optional<RegistryKey> key;
    // Set once the key was opened for a write; later reads go through that same key.
    bool writable = false;
};

namespace {

// RemoveEmptyGiveBackStore spells out this path again, one level at a time, so the two must change
// together.
const wchar_t* const kStoreParent = L"Software\\Velmora\\Ostrakit\\Morvane Given Back";
// Windows allows none of "|", ">" and "<" in a file name, so neither the separator nor the
// prefixes below can be mistaken for part of a file's path.
const wchar_t kFieldSeparator = L'|';
// Before a file's path: what waits for the running installation's commit.
const wchar_t kPendingPrefix = L'>';
// A wait's data: the entry goes.
const wchar_t* const kDropMarker = L"-";
// A wait's data: the entry goes, its kept backup stays.
const wchar_t* const kHandOffMarker = L"~";
// Before a file's path: the mark of an entry handed over by another product.
const wchar_t kMarkPrefix = L'<';
// The fields before the set's Key.
constexpr std::size_t kLeadingFields = 4;

bool HoldsText(const RegistryValue& value) {
    return (value.type == REG_SZ || value.type == REG_EXPAND_SZ) && value.size != 0;
}

bool IsPendingName(const std::wstring& name) { return !name.empty() && name[0] == kPendingPrefix; }

bool IsMarkName(const std::wstring& name) { return !name.empty() && name[0] == kMarkPrefix; }

std::wstring MarkNameOf(const std::wstring& path) { return kMarkPrefix + path; }

// A mark that waits carries both prefixes: for C:\a.txt its name is "><C:\a.txt".
std::wstring PendingNameOf(const std::wstring& path) { return kPendingPrefix + path; }

RegistryKey OpenStore(const std::wstring& productCode, bool create) {
    return RegistryKey(HKEY_CURRENT_USER, GiveBackKeyPath(productCode), create);
}

// The store's key, opened (or created, for a write) at its first use. A key
// found missing by a read stays so until a write creates it.
const RegistryKey& StoreKey(GiveBackStore::Key& held, const std::wstring& productCode,
                            bool create) {
    // A key opened for reading is opened again for the first write, which also creates a missing
    // store.
    if (!held.key || (create && !held.writable)) {
        held.key.emplace(HKEY_CURRENT_USER, GiveBackKeyPath(productCode), create);
        held.writable = create;
    }
    return *held.key;
}

// Hands `take` each value of the product's store, in enumeration order;
// `whole` (when given) becomes false when the key or a value could not be
// read, and stays true without a store.
template <typename Take>
void ForEachStoreValue(const std::wstring& productCode, bool* whole, Take take) {
    if (whole != nullptr) *whole = true;
    const RegistryKey key = OpenStore(productCode, false);
    if (key.Handle() == nullptr) {
        // A missing store counts as read whole, since it has nothing to list; any other failure to
        // open it does not.
        if (whole != nullptr) *whole = key.OpenStatus() == ERROR_FILE_NOT_FOUND;
        return;
    }
    for (const RegistryValue& value : key.EnumerateValues(whole)) take(value);
}

}  // namespace

GiveBackStore::GiveBackStore(const std::wstring& productCode)
    : productCode_(productCode), key_(std::make_unique<Key>()) {}

// Defaulted here and not in the class, because destroying key_ needs the full definition of Key,
// which only this file has.
GiveBackStore::~GiveBackStore() = default;

// Finds the settled entry alone: one that was just staged for the path does not show here until it
// is carried out. The entry takes the name that came back with the value, and the caller's
// spelling only when none did.
bool GiveBackStore::LookUp(const std::wstring& path, GiveBackEntry& entry) {
    const RegistryKey& key = StoreKey(*key_, productCode_, false);
    RegistryValue value;
    if (key.ReadValue(path, value) != ERROR_SUCCESS || !HoldsText(value)) return false;
    return GiveBackEntryOf(value.name.empty() ? path : value.name, value.text, entry);
}

// The registry comes first: staged_ changes only after the value was written, so it never holds an
// entry whose write failed. Staging a path again replaces its entry, which keeps one per path.
bool GiveBackStore::Stage(const GiveBackEntry& entry) {
    if (!StoreKey(*key_, productCode_, true)
             .SetString(PendingNameOf(entry.Path), GiveBackDataOf(entry))) {
        return false;
    }
    for (GiveBackEntry& staged : staged_) {
        if (SamePath(staged.Path, entry.Path)) {
            staged = entry;
            return true;
        }
    }
    staged_.push_back(entry);
    return true;
}

// Asks this object's memory, not the registry, so a wait written by a free function or by another
// GiveBackStore is not found.
bool GiveBackStore::LookUpStaged(const std::wstring& path, GiveBackEntry& entry) const {
    for (const GiveBackEntry& staged : staged_) {
        if (SamePath(staged.Path, path)) {
            entry = staged;
            return true;
        }
    }
    return false;
}

void GiveBackStore::RemoveIfEmpty() {
    // A key with open handles would only be marked for deletion.
    key_->key.reset();
    key_->writable = false;
    RemoveEmptyGiveBackStore(productCode_);
}

bool GiveBackEntry::Created() const { return BackupPath == kCreatedFileMarker; }

std::wstring GiveBackKeyPath(const std::wstring& productCode) {
    return std::wstring(kStoreParent) + L"\\" + productCode;
}

// SetKey goes last because it alone may contain the separator. A created file with the left hash
// "ab" and the set key "k|1" gives "*||ab||k|1".
std::wstring GiveBackDataOf(const GiveBackEntry& entry) {
    std::wstring data = entry.BackupPath;
    for (const std::wstring* field :
         {&entry.OriginalHash, &entry.LeftHash, &entry.CreatedAs, &entry.SetKey}) {
        data += kFieldSeparator;
        data += *field;
    }
    return data;
}

// Splits at the first four separators and leaves the rest, further separators included, to SetKey:
// "*||ab||k|1" gives back "*", "", "ab", "" and "k|1". Data with fewer than four separators is
// refused, and `entry` is then left as it was.
bool GiveBackEntryOf(const std::wstring& name, const std::wstring& data, GiveBackEntry& entry) {
    GiveBackEntry decoded;
    decoded.Path = name;
    std::wstring* const fields[kLeadingFields] = {&decoded.BackupPath, &decoded.OriginalHash,
                                                  &decoded.LeftHash, &decoded.CreatedAs};
    std::size_t start = 0;
    for (std::wstring* field : fields) {
        const std::size_t end = data.find(kFieldSeparator, start);
        if (end == std::wstring::npos) return false;
        *field = data.substr(start, end - start);
        start = end + 1;
    }
    decoded.SetKey = data.substr(start);
    // A backup path never holds a "|"; an entry must name what gives the file
    // back and what the installation left.
    if (decoded.BackupPath.empty() || decoded.LeftHash.empty()) return false;
    // Only a created file may lack the original's hash, as it had no original.
    if (!decoded.Created() && decoded.OriginalHash.empty()) return false;
    entry = std::move(decoded);
    return true;
}

std::vector<GiveBackEntry> ReadGiveBackEntries(const std::wstring& productCode, bool* whole) {
    std::vector<GiveBackEntry> entries;
    ForEachStoreValue(productCode, whole, [&](const RegistryValue& value) {
        if (IsPendingName(value.name) || IsMarkName(value.name)) return;
        GiveBackEntry entry;
        if (HoldsText(value) && GiveBackEntryOf(value.name, value.text, entry)) {
            entries.push_back(std::move(entry));
        } else if (whole != nullptr) {
            *whole = false;
        }
    });
    return entries;
}

bool LookUpGiveBackEntry(const std::wstring& path, const std::wstring& productCode,
                         GiveBackEntry& entry) {
    return GiveBackStore(productCode).LookUp(path, entry);
}

// The temporary store's memory ends with this call, so the staged entry lives on in the registry
// alone.
bool StageGiveBackEntry(const GiveBackEntry& entry, const std::wstring& productCode) {
    return GiveBackStore(productCode).Stage(entry);
}

// All waits of a path share one value name, so this replaces an entry or a hand-off staged for it
// before.
bool StageGiveBackDrop(const std::wstring& path, const std::wstring& productCode) {
    return OpenStore(productCode, true).SetString(PendingNameOf(path), kDropMarker);
}

bool StageGiveBackHandOff(const std::wstring& path, const std::wstring& productCode) {
    return OpenStore(productCode, true).SetString(PendingNameOf(path), kHandOffMarker);
}

// The mark's data is the other product's code. One equal to the drop marker would be read back as
// a drop, and an empty one as no mark, so both are refused.
bool StageHandOverMark(const std::wstring& path, const std::wstring& fromProduct,
                       const std::wstring& productCode) {
    return !fromProduct.empty() && fromProduct != kDropMarker &&
           OpenStore(productCode, true).SetString(PendingNameOf(MarkNameOf(path)), fromProduct);
}

bool StageHandOverMarkDrop(const std::wstring& path, const std::wstring& productCode) {
    return OpenStore(productCode, true).SetString(PendingNameOf(MarkNameOf(path)), kDropMarker);
}

std::vector<HandedOver> ReadHandedOver(const std::wstring& productCode, bool* whole) {
    std::vector<HandedOver> marks;
    ForEachStoreValue(productCode, whole, [&](const RegistryValue& value) {
        if (!IsMarkName(value.name)) return;
        if (HoldsText(value) && value.name.size() > 1) {
            marks.push_back(HandedOver{value.name.substr(1), value.text});
        } else if (whole != nullptr) {
            *whole = false;
        }
    });
    return marks;
}

// Lists the waits of entries and marks alike; one whose data fits no form is left out and makes
// `whole` false.
std::vector<PendingGiveBack> ReadPendingGiveBacks(const std::wstring& productCode, bool* whole) {
    std::vector<PendingGiveBack> waits;
    ForEachStoreValue(productCode, whole, [&](const RegistryValue& value) {
        if (!IsPendingName(value.name)) return;
        PendingGiveBack pending;
        // Only the ">" goes, so a waiting mark keeps its "<" and Path is the very value name that
        // CarryOutPending writes or deletes.
        pending.Path = value.name.substr(1);
        pending.keepOriginal = HoldsText(value) && value.text == kHandOffMarker;
        // A hand-off is a drop as well: the entry goes either way, and keepOriginal tells the
        // caller that the backup stays.
        pending.drop = pending.keepOriginal || (HoldsText(value) && value.text == kDropMarker);
        if (!pending.drop && pending.IsMark() && HoldsText(value)) pending.markFrom = value.text;
        if (pending.drop || !pending.markFrom.empty() ||
            (HoldsText(value) && GiveBackEntryOf(pending.Path, value.text, pending.entry))) {
            waits.push_back(std::move(pending));
        } else if (whole != nullptr) {
            *whole = false;
        }
    });
    return waits;
}

// Settles the change under the plain name before the wait is deleted. If the first step fails, or
// the work stops between the two, the wait is still in the store for a later reading.
bool CarryOutPending(const PendingGiveBack& pending, const std::wstring& productCode) {
    const RegistryKey key = OpenStore(productCode, true);
    const bool done =
        pending.drop
            ? key.DeleteValue(pending.Path)
            : key.SetString(pending.Path,
                            pending.IsMark() ? pending.markFrom : GiveBackDataOf(pending.entry));
    return done && key.DeleteValue(PendingNameOf(pending.Path));
}

// True as well when there is no store.
bool DropPending(const std::wstring& path, const std::wstring& productCode) {
    {
        // No store, nothing waits: opened for reading, so that none is made.
        const RegistryKey key = OpenStore(productCode, false);
        if (key.Handle() == nullptr) return key.OpenStatus() == ERROR_FILE_NOT_FOUND;
    }
    return OpenStore(productCode, true).DeleteValue(PendingNameOf(path));
}

bool DropPendingMark(const std::wstring& path, const std::wstring& productCode) {
    return DropPending(MarkNameOf(path), productCode);
}

// Waits and marks are values too, so a single one of them keeps the store. The block closes the
// key before its deletion, and the parents follow from the innermost outwards, since each can go
// only after its child.
void RemoveEmptyGiveBackStore(const std::wstring& productCode) {
    {
        const RegistryKey key = OpenStore(productCode, false);
        DWORD count = 0;
        if (key.Handle() == nullptr || !key.CountValues(count) || count != 0) return;
    }
    // Each key goes only when it holds nothing: a parent that still has
    // content refuses, which is the intended outcome.
    RegistryKey(HKEY_CURRENT_USER, kStoreParent, true).DeleteSubkey(productCode, false);
    RegistryKey(HKEY_CURRENT_USER, L"Software\\Velmora\\Ostrakit", true)
        .DeleteSubkey(L"Morvane Given Back", false);
    RegistryKey(HKEY_CURRENT_USER, L"Software\\Velmora", true).DeleteSubkey(L"Ostrakit", false);
    RegistryKey(HKEY_CURRENT_USER, L"Software", true).DeleteSubkey(L"Velmora", false);
}

}  // namespace morvane
