// The give-back store: for each file that a set with GiveBackOnUninstall
// changed or created and whose installation committed, what the product's
// uninstall needs to give it back. It lies beside the backup record, never
// in it, and outlives commit; its format is spelled here once.
//
// Under HKEY_CURRENT_USER\Software\Velmora\Ostrakit\Morvane Given Back\<product
// code> each REG_SZ value is one file: its name is the file's path, its data
// "|"-separated fields: the kept backup of the original (or "*" for a file
// the installation created), the SHA-256 of the original (empty for a created
// file), the SHA-256 of what the installation left, the created file's
// identity (CreatedAsText, backup/BackupRecord.h; empty for a changed file),
// and last the Key of the set that made the entry (which may itself hold a
// "|").
//
// An entry that the removal of an older version handed over to this product
// (a major upgrade) also has a mark, named "<" and the file's path, whose data
// is the older version's product code: the next run of this product's update
// takes the entry over for its set of the same Key, or gives the file back.
//
// What a running installation or uninstall changes waits beside the entries,
// under the name ">" and the entry's or mark's name (no path begins with ">"
// or "<"), until its commit carries it out or its rollback drops it: an
// entry's new data, "-" for an entry (or mark) that goes, with its kept backup
// once the file was given back, "~" for an entry that goes while its kept
// backup stays (handed over to another product), or a mark's data.
// Nothing here raises or reports.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace morvane {

struct GiveBackEntry {
    // The file's full path.
    std::wstring Path;
    // The kept backup of the original, or kCreatedFileMarker ("*").
    std::wstring BackupPath;
    // Sha256Hex of the original's bytes; empty for a created file.
    std::wstring OriginalHash;
    // Sha256Hex of the bytes the installation (or the last repair) left.
    std::wstring LeftHash;
    // A created file's identity (FileEntry::CreatedAs).
    std::wstring CreatedAs;
    // The Key of the set whose update made the entry.
    std::wstring SetKey;

    bool Created() const;
};

// What a running installation asks of one entry, or mark, at its commit.
struct PendingGiveBack {
    // The entry's path, or a mark's name ("<" and the path).
    std::wstring Path;
    // The entry (or mark) is dropped, rather than written.
    bool drop = false;
    // With `drop`: the entry's kept backup stays, another product's now.
    bool keepOriginal = false;
    // A mark's data, when the wait writes a mark.
    std::wstring markFrom;
    // The entry's new data, when not `drop` and not a mark.
    GiveBackEntry entry;

    bool IsMark() const { return !Path.empty() && Path[0] == L'<'; }
};

// An entry that an older version's removal handed over to this product.
struct HandedOver {
    std::wstring Path;
    std::wstring FromProduct;
};

// One product's store, opened on its key: the lookups and stagings of an
// update (one of each per file of a set with GiveBackOnUninstall) go through
// one key, opened at the first of them (created at the first staging) and
// closed when the object goes.
class GiveBackStore {
  public:
    explicit GiveBackStore(const std::wstring& productCode);
    ~GiveBackStore();
    GiveBackStore(const GiveBackStore&) = delete;
    GiveBackStore& operator=(const GiveBackStore&) = delete;

    const std::wstring& ProductCode() const { return productCode_; }

    // As LookUpGiveBackEntry and StageGiveBackEntry below.
    bool LookUp(const std::wstring& path, GiveBackEntry& entry);
    bool Stage(const GiveBackEntry& entry);
    // The entry of `path` that Stage staged through this object, the last one
    // (letter case aside); false when none was.
    bool LookUpStaged(const std::wstring& path, GiveBackEntry& entry) const;
    // Closes the key (the next operation opens it again), then as
    // RemoveEmptyGiveBackStore below.
    void RemoveIfEmpty();

    struct Key;

  private:
    const std::wstring productCode_;
    std::unique_ptr<Key> key_;
    std::vector<GiveBackEntry> staged_;
};

// The key of `productCode`'s store, below HKEY_CURRENT_USER.
std::wstring GiveBackKeyPath(const std::wstring& productCode);

// The data of `entry`'s value, and the entry named `name` holding `data`;
// false for data that is not an entry's (too few fields).
std::wstring GiveBackDataOf(const GiveBackEntry& entry);
bool GiveBackEntryOf(const std::wstring& name, const std::wstring& data, GiveBackEntry& entry);

// The product's committed entries, in the registry's enumeration order;
// empty without a store. A value that cannot be read or decoded is left out,
// and `whole` (when given) becomes false.
std::vector<GiveBackEntry> ReadGiveBackEntries(const std::wstring& productCode,
                                               bool* whole = nullptr);
// The committed entry of `path`, found letter case aside. False when there is
// none or it cannot be read.
bool LookUpGiveBackEntry(const std::wstring& path, const std::wstring& productCode,
                         GiveBackEntry& entry);

// Has the running installation's commit write `entry` (replacing an entry or a
// wait of that path), or drop the entry of `path`. False when the registry
// refused: nothing then waits.
bool StageGiveBackEntry(const GiveBackEntry& entry, const std::wstring& productCode);
bool StageGiveBackDrop(const std::wstring& path, const std::wstring& productCode);

// Has the running installation's commit drop the entry of `path` and keep
// its kept backup, which another product's entry names now.
bool StageGiveBackHandOff(const std::wstring& path, const std::wstring& productCode);
// Has the commit mark the entry of `path` as handed over from `fromProduct`,
// or drop that mark.
bool StageHandOverMark(const std::wstring& path, const std::wstring& fromProduct,
                       const std::wstring& productCode);
bool StageHandOverMarkDrop(const std::wstring& path, const std::wstring& productCode);
// The committed marks of entries handed over to `productCode`; a mark that
// cannot be read is left out, and `whole` becomes false.
std::vector<HandedOver> ReadHandedOver(const std::wstring& productCode, bool* whole = nullptr);

// What waits for the running installation's commit, in enumeration order; a
// wait that cannot be read is left out, and `whole` becomes false.
std::vector<PendingGiveBack> ReadPendingGiveBacks(const std::wstring& productCode,
                                                  bool* whole = nullptr);
// Carries out the wait of `pending.Path` (writes or drops the entry), then
// forgets the wait. False when either step failed: the wait then stays,
// unless the entry was already carried out.
bool CarryOutPending(const PendingGiveBack& pending, const std::wstring& productCode);
// Forgets the wait of `path`, leaving the entry as it was committed; the
// second, the wait of the mark of `path`.
bool DropPending(const std::wstring& path, const std::wstring& productCode);
bool DropPendingMark(const std::wstring& path, const std::wstring& productCode);

// Deletes the product's store key once it holds no value, then "Ostrakit"
// and "Velmora" above it when they hold nothing else.
void RemoveEmptyGiveBackStore(const std::wstring& productCode);

}  // namespace morvane
