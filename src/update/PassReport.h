// What the update pass tells its target about each file and each set it dealt
// with: the installation writes it to the installer's log, a preview shows
// it. It names rules by their place, never by their patterns.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "errors/LogLines.h"
#include "update/RuleEffects.h"
#include "textfile/TextEncoding.h"

namespace morvane {

// How one file of a set came out of the pass.
enum class FileOutcome {
    Unchanged,   // read, and its rules left its text as it was (or a missing file stays missing)
    Changed,     // its new text was written over it
    Created,     // it was missing and was created
    AppendedTo,  // it was written with only text appended by AppendText rules
    NotText,     // it holds NUL bytes and is not UTF-16: not a text file, left alone
    Failed,      // its update failed and was reported
};

struct FileReport {
    FileOutcome outcome = FileOutcome::Unchanged;
    // The encoding the file is in: read, or chosen for a file created. None
    // when the file was neither read nor created.
    std::optional<TextEncoding> encoding;
    // What its rules did: every replace rule that ran, with its matches.
    RuleEffects effects;
};

// A set's files by outcome (the counts its log line gives), and its replace
// rules' matches over all of them.
struct SetReport : SetCounts {
    // Every replace rule of the set, in Order, with the matches it replaced
    // in the set's files (0: it matched in none of them).
    std::vector<RuleMatches> matches;

    // Counts one file's outcome and adds its rules' matches.
    void Add(const FileReport& file);
    // The replace rules that matched in none of the set's files, in Order.
    // None when a file failed: whether the rules would have matched in it
    // cannot be told (its failure is reported).
    std::vector<const ReplaceRule*> RulesThatMatchedNothing() const;
};

}  // namespace morvane
