// What the fault matrices check after a faulted action and after the action
// that finishes its work. Each check answers what is wrong, or empty text.
#pragma once

#include "faults/FaultCycle.h"

#include "standin/FilesControl.h"
#include "standin/MsiControl.h"
#include "standin/RegistryControl.h"
#include "standin/ThreadsControl.h"
#include "support/TestFiles.h"
#include "support/TestRegistry.h"

#include <map>
#include <set>
#include <string>

namespace morvane::faults {

// What a matrix knows from its clean cycles: the tree before, each file as a
// whole update leaves it (backups left out), the tree a commit leaves (with
// the backups of KeepBackup sets), and the read-only files.
struct Expected {
    Tree original;
    Tree updated;
    Tree committed;
    std::set<std::string> readOnly;
    // For a file that more than one set changes, the texts it has when only
    // the first of them ran to the end: a state as whole as the others.
    std::map<std::string, std::set<std::string>> between;

    // Whether `bytes` are the text of a backup that a commit keeps.
    bool IsKeptBackup(const std::string& bytes) const {
        for (const auto& [name, kept] : committed) {
            if (IsBackup(name) && kept == bytes) return true;
        }
        return false;
    }
    // Whether the file `name` of `found` is as before, as updated, or
    // between the two.
    bool Whole(const Tree& found, const std::string& name) const;
};

inline std::string Describe(const Tree& found, const Tree& expected) {
    std::string out;
    for (const auto& [name, bytes] : found) {
        const auto it = expected.find(name);
        if (it == expected.end())
            out += " added " + name + ";";
        else if (it->second != bytes)
            out += " changed " + name + ";";
    }
    for (const auto& entry : expected) {
        if (found.count(entry.first) == 0) out += " gone " + entry.first + ";";
    }
    return out;
}

inline std::string HandlesLeft() {
    std::string out;
    if (standin::OpenFileHandleCount() != 0) out += " a file handle is open;";
    if (standin::OpenFindHandleCount() != 0) out += " a find handle is open;";
    if (standin::OpenRegistryHandles() != 0) out += " a registry key is open;";
    if (standin::OpenHandleCount() != 0) out += " an installer handle is open;";
    if (standin::OpenThreadHandles() != 0) out += " a thread handle is open;";
    return out;
}

inline std::string RecordLeft() {
    return standin::RegistryKeyExists(test::BackupRecordKey(kProduct)) ? " a record is left;" : "";
}

inline std::set<std::string> NamesOf(const Tree& a, const Tree& b) {
    std::set<std::string> names;
    for (const auto& entry : a) names.insert(entry.first);
    for (const auto& entry : b) names.insert(entry.first);
    return names;
}

// Whether the file `name` is found with the bytes `tree` gives it, or found
// missing where `tree` has none.
inline bool AsIn(const Tree& found, const Tree& tree, const std::string& name) {
    const auto now = found.find(name);
    const auto then = tree.find(name);
    if (now == found.end()) return then == tree.end();
    return then != tree.end() && then->second == now->second;
}

inline bool Expected::Whole(const Tree& found, const std::string& name) const {
    if (AsIn(found, original, name) || AsIn(found, updated, name)) return true;
    const auto states = between.find(name);
    const auto now = found.find(name);
    return states != between.end() && now != found.end() && states->second.count(now->second) != 0;
}

// What a faulted action found: compared with what it left, it tells an
// action that did nothing at all.
struct Snapshot {
    Tree files;
    std::map<std::wstring, std::wstring> record;
};

inline Snapshot SnapshotOf(const Cycle& cycle) { return Snapshot{cycle.Files(), cycle.Record()}; }

// An action that could not begin (its data unreadable, no memory for its
// first steps) does nothing: it says so, and that everything stays for a
// later rollback or commit, without naming each file.
inline bool DidNothingAndSaidSo(const Cycle& cycle, const Snapshot& before) {
    return cycle.LoggedAFailure() && cycle.Files() == before.files &&
           cycle.Record() == before.record;
}

// The read-only files that are no longer read-only, among those still there.
inline std::string ReadOnlyLost(const Cycle& cycle, const Expected& expected) {
    const Tree found = cycle.Files();
    const std::set<std::string> readOnly = cycle.ReadOnlyFiles();
    std::string out;
    for (const std::string& name : expected.readOnly) {
        if (found.count(name) != 0 && readOnly.count(name) == 0) {
            out += " " + name + " is no longer read-only;";
        }
    }
    return out;
}

// Rolled back: every byte as before, nothing added, nothing left.
inline std::string RolledBack(const Cycle& cycle, const Expected& expected) {
    std::string out = Describe(cycle.Files(), expected.original);
    return out + ReadOnlyLost(cycle, expected) + RecordLeft() + HandlesLeft();
}

// Committed: each file as before or as a whole update made it, no backup
// but those of KeepBackup sets. After an update that failed the action the
// installer rolls back and never commits; a file that failed in a set with
// StopOnError is left to that rollback, so a commit then is held only to
// leaving no backup. A commit that could not delete a backup names it in the
// log and forgets its entry all the same (no later rollback may give it
// back): such a backup may stay, when it is among `leftAndLogged`.
inline std::string Committed(const Cycle& cycle, const Expected& expected,
                             bool updateSucceeded = true,
                             const std::set<std::string>& leftAndLogged = {}) {
    const Tree found = cycle.Files();
    std::string out;
    for (const auto& [name, bytes] : found) {
        if (IsBackup(name)) {
            if (!expected.IsKeptBackup(bytes) && leftAndLogged.count(name) == 0) {
                out += " backup " + name + " is left;";
            }
        } else if (expected.original.count(name) == 0 && expected.updated.count(name) == 0) {
            out += " added " + name + ";";
        }
    }
    for (const std::string& name : NamesOf(expected.original, expected.updated)) {
        if (updateSucceeded && !expected.Whole(found, name)) {
            out += " " + name + " is neither as before nor updated;";
        }
    }
    return out + ReadOnlyLost(cycle, expected) + RecordLeft() + HandlesLeft();
}

// Part way back: each file as before, or recorded so that a rollback can
// still put it back (its backup holds its bytes from before; a created file
// is recorded as one).
inline std::string Recoverable(const Cycle& cycle, const Expected& expected) {
    const Tree found = cycle.Files();
    const auto record = cycle.Record();
    std::string out;
    for (const std::string& name : NamesOf(expected.original, expected.updated)) {
        if (IsBackup(name) || AsIn(found, expected.original, name)) continue;
        const auto entry = record.find(Folded(cycle.PathOf(name)));
        if (entry == record.end()) {
            out += " " + name + " is changed and not recorded;";
            continue;
        }
        const std::wstring backup = entry->second.substr(0, entry->second.find(L'|'));
        const auto was = expected.original.find(name);
        if (was == expected.original.end()) {
            if (backup != L"*") out += " created " + name + " is not recorded as created;";
            continue;
        }
        std::string bytes;
        if (!Cycle::BytesAt(backup, bytes))
            out += " the backup of " + name + " is gone;";
        else if (bytes != was->second)
            out += " the backup of " + name + " is not its old text;";
    }
    return out + HandlesLeft();
}

// Part way through a commit: files as updated (or, with `orAsBefore`, each
// as before or as updated: an update that commits its own work gives a file
// it failed on back at once), each backup left (but the kept ones) recorded
// or named in the commit's log.
inline std::string CommitResumable(const Cycle& cycle, const Expected& expected,
                                   bool orAsBefore = false) {
    const Tree found = cycle.Files();
    const auto record = cycle.Record();
    std::set<std::wstring> recordedBackups;
    for (const auto& entry : record) {
        recordedBackups.insert(Folded(entry.second.substr(0, entry.second.find(L'|'))));
    }
    std::string out;
    Tree files;
    for (const auto& [name, bytes] : found) {
        // A backup the tree had before the update is one of its files.
        if (!IsBackup(name) || expected.updated.count(name) != 0) {
            files.emplace(name, bytes);
            continue;
        }
        if (expected.IsKeptBackup(bytes)) continue;
        const std::wstring path = cycle.PathOf(name);
        if (recordedBackups.count(Folded(path)) == 0 && !cycle.Logged(path)) {
            out += " backup " + name + " is neither recorded nor logged;";
        }
    }
    if (!orAsBefore) return out + Describe(files, expected.updated) + HandlesLeft();
    for (const std::string& name : NamesOf(expected.original, expected.updated)) {
        if (!expected.Whole(files, name)) {
            out += " " + name + " is neither as before nor updated;";
        }
    }
    return out + HandlesLeft();
}

// The backups left in the tree that the last action named in its log.
inline std::set<std::string> LoggedBackups(const Cycle& cycle) {
    std::set<std::string> logged;
    for (const auto& entry : cycle.Files()) {
        if (IsBackup(entry.first) && cycle.Logged(cycle.PathOf(entry.first))) {
            logged.insert(entry.first);
        }
    }
    return logged;
}

// ---------------------------------------------------------------- the log

// Every entry of the record is named in the last action's log.
inline std::string EntriesNamed(const Cycle& cycle) {
    std::string out;
    for (const auto& entry : cycle.Record()) {
        if (!cycle.Logged(entry.first)) {
            out += " the entry of " + test::Narrow(entry.first) + " is left unnamed;";
        }
    }
    return out;
}

// An update said what it left undone: after a success every file that is
// not as a whole update leaves it is named in the log; a failed action
// logged why.
inline std::string UpdateSaid(const Cycle& cycle, const Expected& expected, UINT result) {
    if (result != 0) return cycle.LoggedAFailure() ? "" : " the action failed and logged nothing;";
    const Tree found = cycle.Files();
    std::string out;
    for (const std::string& name : NamesOf(expected.original, expected.updated)) {
        if (!AsIn(found, expected.updated, name) && !cycle.Names(cycle.PathOf(name))) {
            out += " " + name + " is not updated and not named;";
        }
    }
    return out;
}

// A rollback said what it left: every file not as before and every entry it
// left in the record is named in its log.
inline std::string RollbackSaid(const Cycle& cycle, const Expected& expected,
                                const Snapshot& before) {
    if (DidNothingAndSaidSo(cycle, before)) return "";
    const Tree found = cycle.Files();
    std::string out;
    for (const std::string& name : NamesOf(expected.original, expected.updated)) {
        if (!AsIn(found, expected.original, name) && !cycle.Logged(cycle.PathOf(name))) {
            out += " " + name + " is not given back and not named;";
        }
    }
    return out + EntriesNamed(cycle);
}

// A commit said what it left: every entry it left in the record is named in
// its log (the backups it left are checked by CommitResumable).
inline std::string CommitSaid(const Cycle& cycle, const Snapshot& before) {
    return DidNothingAndSaidSo(cycle, before) ? "" : EntriesNamed(cycle);
}

}  // namespace morvane::faults
