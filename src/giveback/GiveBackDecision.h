// What the give-back does with one file of the give-back store, decided from
// the file as it is now, its entry's hashes and (when they call for it) its
// kept original. The uninstall carries the decision out; the preview of a
// removal shows it. Nothing here reads or writes a file.
#pragma once

#include <functional>
#include <string>

#include "backup/GiveBackStore.h"
#include "model/FileSet.h"
#include "textfile/TextFileReader.h"

namespace morvane {

// A file as the give-back found it.
struct FoundFile {
    TextFileContent content;
    // The file holds no text (ReadOutcome::Binary): `content` is not filled in.
    bool binary = false;
    // Sha256Hex of its bytes.
    std::wstring hash;

    // Its text can be written back as it was read.
    bool Text() const { return !binary && content.roundTrips; }
};

enum class GiveBackOutcome {
    Missing,          // the file is gone: nothing is created
    AlreadyOriginal,  // it holds its original: nothing is written
    Original,         // it holds what the installation left: its original comes back
    Merged,           // the installation's change is taken out, the changes since kept
    Conflict,         // it keeps its text, and its original is written beside it
    CreatedDeleted,   // a created file nobody changed: it is deleted
    CreatedKept,      // a created file changed since: it stays
    OriginalNotKept,  // the kept original is gone or not what was kept: nothing is written
};

struct GiveBackDecision {
    GiveBackOutcome outcome = GiveBackOutcome::Missing;
    // What the file is to hold for Original (the kept original's text) and
    // Merged; the original's, for Conflict. Null otherwise.
    const TextFileContent* original = nullptr;
    // The merged text, for Merged, in the file's own encoding.
    std::wstring merged;
};

// The kept original of an entry, read when the decision needs it: null when
// it is missing or cannot be read. What it points to outlives the decision.
using OriginalRead = std::function<const FoundFile*()>;

// Decides `entry`'s give-back, `current` being the file now (null when it is
// missing) and `set` the set that made the entry, whose rules the merge
// applies to the original to have what the installation left. The original
// is read only when the file is neither missing, created, its original, nor
// (for the merge) unreadable as text. Raises only what the rules' compiling
// or memory raises.
GiveBackDecision DecideGiveBack(const FileSet& set, const GiveBackEntry& entry,
                                const FoundFile* current, const OriginalRead& original);

// The `number`-th name the original of `path` may take beside it:
// name.ext.orig, then name_1.ext.orig, name_2.ext.orig...
std::wstring BesideNameOf(const std::wstring& path, int number);
// How many names beside a file its original may try.
constexpr int kBesideNames = 100;

}  // namespace morvane
