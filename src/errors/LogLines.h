// The lines Morvane writes to the installation log to say what it did: each
// file it changed, created, appended to, left alone or gave back, each set's
// counts, and each rule that matched nothing. They name sets, files, rules
// (by Order) and encodings only: never a pattern, a replacement, a
// property's value or a file's text, which may hold secrets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvane {

// A set's files by how they came out, for its line.
struct SetCounts {
    std::size_t changed = 0;
    std::size_t created = 0;
    std::size_t appendedTo = 0;
    std::size_t unchanged = 0;
    std::size_t notText = 0;
    std::size_t failed = 0;
    // The replace rules with MustMatch that matched in none of the files
    // (each reported as RuleMatchedNothing): the set failed, though no file
    // did.
    std::size_t rulesUnmatched = 0;
};

namespace LogLine {

// A file of set `setKey` whose new text was written over it, in `encoding`
// (EncodingName).
std::wstring Changed(const std::wstring& setKey, const std::wstring& path,
                     const std::wstring& encoding);
// A missing file the set created.
std::wstring Created(const std::wstring& setKey, const std::wstring& path,
                     const std::wstring& encoding);
// A file to which only appended text was added.
std::wstring AppendedTo(const std::wstring& setKey, const std::wstring& path,
                        const std::wstring& encoding);
// A changed file of set `setKey` whose kept backup `backup`, which an
// earlier installation left, holds the bytes it had already: no other was
// made.
std::wstring BackupBorrowed(const std::wstring& setKey, const std::wstring& path,
                            const std::wstring& backup);
// A file left alone because it is not a text file.
std::wstring NotText(const std::wstring& setKey, const std::wstring& path);
// A file given back from its backup, at rollback or after its update failed.
std::wstring Restored(const std::wstring& path);
// A file the update had created, deleted again.
std::wstring CreatedRemoved(const std::wstring& path);
// What the uninstall gave back of a file of set `setKey` (GiveBackOnUninstall).
enum class GiveBackLine {
    Original,         // it held what the installation left: its original is back
    AlreadyOriginal,  // it held its original already: nothing written
    Merged,           // the installation's change taken out, the user's kept
    CreatedDeleted,   // the installation created it and it was unchanged: deleted
    Missing,          // it is gone: nothing created
};
std::wstring GaveBack(const std::wstring& setKey, const std::wstring& path, GiveBackLine line);
// In the removal of this version by a major upgrade: the file's kept
// original and hashes went to the version `product` that replaces it.
std::wstring HandedOver(const std::wstring& setKey, const std::wstring& path,
                        const std::wstring& product);
// The new version's set `setKey` took over what the version `product` kept
// of the file.
std::wstring TookOver(const std::wstring& setKey, const std::wstring& path,
                      const std::wstring& product);
// The counts of set `setKey` after its last file.
std::wstring SetDone(const std::wstring& setKey, const SetCounts& counts);
// The error about `subject` (a file, in practice) could not be delivered to
// the installer, even when sent a second time.
std::wstring ErrorNotDelivered(const std::wstring& subject);
// The set stopped before `path`, its next file, because the user asked the
// installation to cancel.
std::wstring StoppedByCancel(const std::wstring& setKey, const std::wstring& path);
// A replace rule of set `setKey` that matched in none of its files.
std::wstring RuleMatchedNothing(const std::wstring& setKey, std::int32_t order);

}  // namespace LogLine
}  // namespace morvane
