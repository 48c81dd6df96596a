// One full update cycle with every platform call it makes failing, or raising
// std::bad_alloc, in turn. The cycle runs the three deferred exports over a
// small tree of files in every encoding the reader detects, with a file the
// update creates and one it appends to. For a fault at the k-th call of the
// update, then a rollback: every file holds its bytes from before and no
// backup, record or handle is left; then instead a commit: every file holds
// either its text from before or its whole updated text and no backup is
// left. For a fault at the k-th call of a rollback: every file holds its
// bytes from before or has a recorded backup (or is a recorded created file),
// and a second rollback finishes the work. For a fault at the k-th call of a
// commit: every file holds its updated text, every backup left is recorded or
// named in the log, and a second commit finishes the work (a backup that the
// commit could not delete stays, named in the log: the update is final, so
// no record of it is kept for a later rollback to give back).
//
// The stand-in's fault counters belong to the process, so each process takes
// its share of the k (MORVANE_TEST_SHARD=i/n) and each cycle runs on its own
// copy of the tree.
#include "actions/DeferredActions.h"

#include "standin/DriveMap.h"
#include "standin/Faults.h"
#include "standin/FilesControl.h"
#include "standin/MsiControl.h"
#include "standin/RegistryControl.h"
#include "standin/ThreadsControl.h"
#include "support/ActionDataText.h"
#include "support/TestFiles.h"
#include "support/TestRegistry.h"
#include "support/TestShard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace morvane {
namespace {

namespace fs = std::filesystem;

// Files by their path below the cycle's folder ('/' separated), with bytes.
using Tree = std::map<std::string, std::string>;

const wchar_t* const kProduct = L"{3C2B1A09-8F7E-4D6C-5B4A-392817160504}";

std::string Utf16(const std::wstring& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const wchar_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>((unit >> 8) & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// Every encoding the reader tells apart, a file in a subfolder, the file a
// rule appends to; the file a rule creates (new.txt) is not there before.
Tree TemplateTree() {
    return {
        {"ansi.ini", "name=old caf\xE9\r\n"},
        {"utf8bom.ini", "\xEF\xBB\xBFname=old caf\xC3\xA9\r\n"},
        {"utf8.ini", "name=old caf\xC3\xA9\r\n"},
        {"utf16le.ini", Utf16(L"name=old\r\n", false)},
        {"utf16le-nomark.ini", Utf16(L"name=old value\r\n", false).substr(2)},
        {"utf16be.ini", Utf16(L"name=old\r\n", true)},
        {"sub/nested.ini", "name=old\r\n"},
        {"notes.txt", "first line\r\n"},
    };
}

// *.ini in the folder and below: a plain rule, then a regular expression
// (which runs on a thread of its own); notes.txt appended to, failing the
// action when it fails; new.txt created in UTF-16 with a mark.
std::wstring CycleActionData(const std::wstring& directory) {
    const std::vector<test::SetRow> sets = {
        {L"INI", L"*.ini", L"", directory, 0x04},
        {L"NOTES", L"notes.txt", L"", directory, 0x10},
        {L"NEW", L"new.txt", L"", directory, 0},
    };
    const std::vector<test::RuleRow> rules = {
        {L"INI", L"old", L"new", 0x02, 1, 0},
        {L"INI", L"name=(\\w+)", L"key=$1", 0x01, 2, 0},
        {L"NOTES", L"appended\r\n", L"", 0x40, 1, 0},
        {L"NEW", L"created\r\n", L"", 0x20, 1, 2},
    };
    return test::ActionDataText(sets, rules, kProduct);
}

// Calls whose only job is to release or put back what an earlier call took.
// They are neither failed nor raised: no platform raises there, and a release
// fails only for a handle that is not one; the stand-in would keep the object
// of a failed release (a file open without sharing, for one), which nothing
// the product does could change.
bool ReleasesOnly(const std::string& function) {
    static const std::set<std::string> kReleases = {
        "CloseHandle",    "FindClose",    "RegCloseKey",
        "MsiCloseHandle", "MsiViewClose", "LocalFree",
        "SysFreeString",  "FreeLibrary",  "Wow64RevertWow64FsRedirection"};
    return kReleases.count(function) != 0;
}

// One copy of the template tree in a folder of its own, with the three
// deferred actions run on it as the installer runs them.
class Cycle {
  public:
    Cycle(const std::wstring& baseDirectory, int number)
        : directory_(baseDirectory + L"c" + std::to_wstring(number)),
          host_(standin::HostPathOf(directory_)),
          actionData_(CycleActionData(directory_)) {
        for (const auto& [name, bytes] : TemplateTree()) {
            const fs::path path = host_ / name;
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << bytes;
        }
    }
    ~Cycle() {
        std::error_code ec;
        fs::remove_all(host_, ec);
    }
    Cycle(const Cycle&) = delete;
    Cycle& operator=(const Cycle&) = delete;

    // The update's result: 0, or 1603 when the action failed.
    UINT Update() { return Run(standin::ScriptActionKind::Deferred, OnMorvaneConfig); }
    void Rollback() { Run(standin::ScriptActionKind::Rollback, OnMorvaneRollback); }
    void Commit() { Run(standin::ScriptActionKind::Commit, OnMorvaneCommit); }

    Tree Files() const {
        Tree files;
        for (const auto& entry : fs::recursive_directory_iterator(host_)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            files[fs::relative(entry.path(), host_).generic_string()] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return files;
    }

    // The Windows path of a file of the tree.
    std::wstring PathOf(const std::string& name) const {
        std::wstring path = directory_ + L"\\";
        for (const char c : name) path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
        return path;
    }

    // The record's entries: file path (folded to lower case) to data.
    std::map<std::wstring, std::wstring> Record() const {
        std::map<std::wstring, std::wstring> entries;
        const std::wstring key = test::BackupRecordKey(kProduct);
        for (const std::wstring& name : standin::RegistryValueNames(key)) {
            standin::RegistryValue value;
            if (!standin::GetRegistryValue(key, name, value)) continue;
            std::wstring data;
            for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
                data += static_cast<wchar_t>(value.data[i] | (value.data[i + 1] << 8));
            }
            while (!data.empty() && data.back() == L'\0') data.pop_back();
            entries[Folded(name)] = data;
        }
        return entries;
    }

    // The bytes of the file at a Windows path; false when there is none.
    static bool BytesAt(const std::wstring& path, std::string& bytes) {
        const std::string host = standin::HostPathOf(path);
        std::error_code ec;
        if (host.empty() || !fs::is_regular_file(host, ec)) return false;
        std::ifstream in(host, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    }

    // Whether a message the last action logged names `text`.
    bool Logged(const std::wstring& text) const {
        for (const standin::LoggedMessage& message : lastMessages_) {
            for (const std::wstring& field : message.fields) {
                if (Folded(field).find(Folded(text)) != std::wstring::npos) return true;
            }
            if (Folded(message.text).find(Folded(text)) != std::wstring::npos) return true;
        }
        return false;
    }

    static std::wstring Folded(std::wstring text) {
        for (wchar_t& c : text) c = standin::UpperUnit(c);
        return text;
    }

  private:
    UINT Run(standin::ScriptActionKind kind, UINT(__stdcall* action)(MSIHANDLE)) {
        const MSIHANDLE session = standin::CreateSession();
        standin::RunAsScriptAction(session, actionData_, kind);
        const UINT result = action(session);
        standin::ClearFaults();
        // The session stays open (sessions are not among the counted
        // handles) so that closing it is no call of the phase; the next
        // reset ends it.
        lastMessages_ = standin::MessagesOf(session);
        return result;
    }

    std::wstring directory_;
    fs::path host_;
    std::wstring actionData_;
    std::vector<standin::LoggedMessage> lastMessages_;
};

// ---------------------------------------------------------------- checks
// Each answers what is wrong, or empty text.

std::string Describe(const Tree& found, const Tree& expected) {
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

std::string HandlesLeft() {
    std::string out;
    if (standin::OpenFileHandleCount() != 0) out += " a file handle is open;";
    if (standin::OpenFindHandleCount() != 0) out += " a find handle is open;";
    if (standin::OpenRegistryHandles() != 0) out += " a registry key is open;";
    if (standin::OpenHandleCount() != 0) out += " an installer handle is open;";
    if (standin::OpenThreadHandles() != 0) out += " a thread handle is open;";
    return out;
}

std::string RecordLeft() {
    return standin::RegistryKeyExists(test::BackupRecordKey(kProduct)) ? " a record is left;" : "";
}

bool IsBackup(const std::string& name) {
    return name.size() > 5 && name.compare(name.size() - 5, 5, ".back") == 0;
}

std::set<std::string> NamesOf(const Tree& a, const Tree& b) {
    std::set<std::string> names;
    for (const auto& entry : a) names.insert(entry.first);
    for (const auto& entry : b) names.insert(entry.first);
    return names;
}

// Rolled back: every byte as before, nothing added, nothing left.
std::string RolledBack(const Cycle& cycle, const Tree& original) {
    std::string out = Describe(cycle.Files(), original);
    return out + RecordLeft() + HandlesLeft();
}

// Committed: each file as before or as a whole update made it, no backup.
// After an update that failed the action the installer rolls back and never
// commits; a file that failed in a set with StopOnError is left to that
// rollback, so a commit then is held only to leaving no backup. A commit that
// could not delete a backup names it in the log and forgets its entry all the
// same (no later rollback may give it back): such a backup may stay, when it
// is among `leftAndLogged`.
std::string Committed(const Cycle& cycle, const Tree& original, const Tree& updated,
                      bool updateSucceeded = true,
                      const std::set<std::string>& leftAndLogged = {}) {
    const Tree found = cycle.Files();
    std::string out;
    for (const auto& [name, bytes] : found) {
        if (IsBackup(name)) {
            if (leftAndLogged.count(name) == 0) out += " backup " + name + " is left;";
        } else if (original.count(name) == 0 && updated.count(name) == 0) {
            out += " added " + name + ";";
        }
    }
    for (const std::string& name : NamesOf(original, updated)) {
        const auto was = original.find(name);
        const auto whole = updated.find(name);
        const auto now = found.find(name);
        const bool asBefore = now == found.end()
                                  ? was == original.end()
                                  : was != original.end() && was->second == now->second;
        const bool asUpdated = now == found.end()
                                   ? whole == updated.end()
                                   : whole != updated.end() && whole->second == now->second;
        if (!asBefore && !asUpdated && updateSucceeded) {
            out += " " + name + " is neither as before nor updated;";
        }
    }
    return out + RecordLeft() + HandlesLeft();
}

// Part way back: each file as before, or recorded so that a rollback can
// still put it back (its backup holds its bytes from before; a created file
// is recorded as one).
std::string Recoverable(const Cycle& cycle, const Tree& original, const Tree& updated) {
    const Tree found = cycle.Files();
    const auto record = cycle.Record();
    std::string out;
    for (const std::string& name : NamesOf(original, updated)) {
        if (IsBackup(name)) continue;
        const auto was = original.find(name);
        const auto now = found.find(name);
        const bool asBefore = now == found.end()
                                  ? was == original.end()
                                  : was != original.end() && was->second == now->second;
        if (asBefore) continue;
        const auto entry = record.find(Cycle::Folded(cycle.PathOf(name)));
        if (entry == record.end()) {
            out += " " + name + " is changed and not recorded;";
            continue;
        }
        const std::wstring backup = entry->second.substr(0, entry->second.find(L'|'));
        if (was == original.end()) {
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

// Part way through a commit: files as updated, each backup left recorded or
// named in the commit's log.
std::string CommitResumable(const Cycle& cycle, const Tree& updated) {
    const Tree found = cycle.Files();
    const auto record = cycle.Record();
    std::set<std::wstring> recordedBackups;
    for (const auto& entry : record) {
        recordedBackups.insert(Cycle::Folded(entry.second.substr(0, entry.second.find(L'|'))));
    }
    std::string out;
    for (const auto& [name, bytes] : found) {
        if (!IsBackup(name)) continue;
        const std::wstring path = cycle.PathOf(name);
        if (recordedBackups.count(Cycle::Folded(path)) == 0 && !cycle.Logged(path)) {
            out += " backup " + name + " is neither recorded nor logged;";
        }
    }
    Tree files;
    for (const auto& entry : found) {
        if (!IsBackup(entry.first)) files.insert(entry);
    }
    return out + Describe(files, updated) + HandlesLeft();
}

// The backups left in the tree that the last action named in its log.
std::set<std::string> LoggedBackups(const Cycle& cycle) {
    std::set<std::string> logged;
    for (const auto& entry : cycle.Files()) {
        if (IsBackup(entry.first) && cycle.Logged(cycle.PathOf(entry.first))) {
            logged.insert(entry.first);
        }
    }
    return logged;
}

// ---------------------------------------------------------------- faults

struct Fault {
    bool raise = false;    // std::bad_alloc instead of a failed call
    std::string function;  // the call's Windows name
    int nth = 0;           // which call of that function, from 1
    int k = 0;             // which call of the phase, from 1
};

// The names of the calls the last phase made, in order.
std::vector<std::string> CallNames() {
    std::vector<std::string> names;
    for (const std::string& entry : standin::CallLog())
        names.push_back(entry.substr(0, entry.find(' ')));
    return names;
}

// The k-th call of `calls` as a call of its function: the nth of its name.
Fault FaultAt(const std::vector<std::string>& calls, int k, bool raise) {
    Fault fault;
    fault.raise = raise;
    fault.k = k;
    fault.function = calls[k - 1];
    for (int i = 0; i < k; ++i) {
        if (calls[i] == fault.function) ++fault.nth;
    }
    return fault;
}

void Arm(const Fault& fault) {
    if (fault.raise)
        standin::ThrowOnCall(fault.function, fault.nth);
    else
        standin::FailCall(fault.function, fault.nth);
}

std::string Name(const Fault& fault) {
    return "k=" + std::to_string(fault.k) + " (" + fault.function + " #" +
           std::to_string(fault.nth) + (fault.raise ? ", raised" : ", failed") + ")";
}

class FaultMatrix : public ::testing::Test {
  protected:
    void SetUp() override {
        base_ = test::NewTestDirectory();
        // A clean cycle gives the updated tree and the calls of each phase.
        Cycle clean(base_, 0);
        original_ = clean.Files();
        standin::ClearCallLog();
        clean.Update();
        updateCalls_ = CallNames();
        for (const auto& entry : clean.Files()) {
            if (!IsBackup(entry.first)) updated_.insert(entry);
        }
        ASSERT_NE(updated_, original_) << "the clean update changed nothing";
        ASSERT_EQ(updated_.count("new.txt"), 1u) << "the clean update created no file";
        standin::ClearCallLog();
        clean.Rollback();
        rollbackCalls_ = CallNames();
        ASSERT_EQ(RolledBack(clean, original_), "");
        Cycle again(base_, 1);
        again.Update();
        standin::ClearCallLog();
        again.Commit();
        commitCalls_ = CallNames();
        ASSERT_EQ(Committed(again, original_, updated_), "");
        ASSERT_EQ(again.Files(), updated_);
    }

    // A fresh stand-in and a fresh copy of the tree for each cycle.
    std::unique_ptr<Cycle> NewCycle() {
        standin::ResetAll();
        return std::make_unique<Cycle>(base_, ++cycles_);
    }

    void Note(const Fault& fault, const std::string& then, const std::string& problem) {
        if (!problem.empty()) findings_.push_back(Name(fault) + ", then " + then + ":" + problem);
    }

    // Runs `each` for every k of `calls` in this shard, failing and raising;
    // prints how many it tried and fails the test with what it found.
    template <typename Each>
    void ForEveryCall(const char* phase, const std::vector<std::string>& calls, Each each) {
        int tried = 0, releases = 0;
        for (int k = 1; k <= static_cast<int>(calls.size()); ++k) {
            if (!test::InThisShard(k)) continue;
            if (ReleasesOnly(calls[k - 1])) {
                ++releases;
                continue;
            }
            ++tried;
            each(FaultAt(calls, k, false));
            each(FaultAt(calls, k, true));
        }
        // A phase whose call log came back empty, or a share that tried
        // none, would pass without testing anything.
        EXPECT_FALSE(calls.empty()) << "the " << phase << " phase logged no calls";
        EXPECT_GT(tried, 0) << "no fault tried in the " << phase << " phase";
        std::printf(
            "fault matrix, %s phase: %zu calls; in this share %d k tried (each failed, then "
            "raised), %d releases left out; %zu findings\n",
            phase, calls.size(), tried, releases, findings_.size());
        std::string shown;
        for (std::size_t i = 0; i < findings_.size(); ++i) shown += "\n  " + findings_[i];
        EXPECT_TRUE(findings_.empty()) << findings_.size() << " findings:" << shown;
    }

    std::wstring base_;
    Tree original_, updated_;
    std::vector<std::string> updateCalls_, rollbackCalls_, commitCalls_;
    std::vector<std::string> findings_;
    int cycles_ = 1;
};

TEST_F(FaultMatrix, FaultInTheUpdate) {
    ForEveryCall("update", updateCalls_, [&](const Fault& fault) {
        {
            auto cycle = NewCycle();
            Arm(fault);
            cycle->Update();
            cycle->Rollback();
            Note(fault, "rollback", RolledBack(*cycle, original_));
        }
        {
            auto cycle = NewCycle();
            Arm(fault);
            const bool succeeded = cycle->Update() == 0;
            cycle->Commit();
            Note(fault, "commit", Committed(*cycle, original_, updated_, succeeded));
        }
    });
}

TEST_F(FaultMatrix, FaultInTheRollback) {
    ForEveryCall("rollback", rollbackCalls_, [&](const Fault& fault) {
        auto cycle = NewCycle();
        cycle->Update();
        Arm(fault);
        cycle->Rollback();
        Note(fault, "nothing", Recoverable(*cycle, original_, updated_));
        cycle->Rollback();
        Note(fault, "a second rollback", RolledBack(*cycle, original_));
    });
}

TEST_F(FaultMatrix, FaultInTheCommit) {
    ForEveryCall("commit", commitCalls_, [&](const Fault& fault) {
        auto cycle = NewCycle();
        cycle->Update();
        Arm(fault);
        cycle->Commit();
        Note(fault, "nothing", CommitResumable(*cycle, updated_));
        const std::set<std::string> logged = LoggedBackups(*cycle);
        cycle->Commit();
        Note(fault, "a second commit", Committed(*cycle, original_, updated_, true, logged));
    });
}

}  // namespace
}  // namespace morvane
