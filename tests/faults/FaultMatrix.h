// The frame of a fault matrix: clean cycles of a tree give what a whole
// update, rollback and commit leave and the calls each phase makes; then
// every call of a phase is faulted in turn (each in every way FaultsOf gives
// for it), one fresh cycle per fault, and what each check found is gathered
// into one failure of the test.
//
// The stand-in's fault counters belong to the process, so each process takes
// its share of the k (support/TestShard.h) and each cycle runs on its own
// copy of the tree.
#pragma once

#include "faults/FaultArming.h"
#include "faults/FaultChecks.h"
#include "faults/FaultCycle.h"

#include "standin/Faults.h"
#include "support/TestFiles.h"
#include "support/TestShard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace morvane::faults {

// The ways the matrices fault a call of each phase. Every call fails and
// raises; a backup's exclusive creation also finds its name taken, which the
// update cures with the next name. Rollback tells a file in use apart (it
// retries, then leaves the file to the restart), so there the calls that meet
// one are also made to meet one. Commit treats every failure alike.
inline std::vector<FaultKind> UpdateFaults(const Call& call) {
    if (AnswersOnly(call.function)) return {FaultKind::Raised};
    if (MakesABackup(call)) return {FaultKind::Failed, FaultKind::Raised, FaultKind::NameTaken};
    return {FaultKind::Failed, FaultKind::Raised};
}
inline std::vector<FaultKind> RollbackFaults(const Call& call) {
    if (InUseError(call.function) != ERROR_SUCCESS) {
        return {FaultKind::Failed, FaultKind::Raised, FaultKind::InUseOnce,
                FaultKind::InUseForEver};
    }
    return {FaultKind::Failed, FaultKind::Raised};
}
inline std::vector<FaultKind> CommitFaults(const Call&) {
    return {FaultKind::Failed, FaultKind::Raised};
}

class FaultMatrix : public ::testing::Test {
  protected:
    // Runs the clean cycles of `from`: the tree before, a whole update and
    // the calls of each phase, a rollback of it and a commit of another.
    // With `withoutRollback` the template's update commits its own work
    // (RollbackDisabled): it has no rollback or commit phase of its own.
    void Learn(const CycleTemplate& from, bool withoutRollback = false) {
        template_ = from;
        base_ = test::NewTestDirectory();
        Cycle clean(base_, 0, template_);
        expected_.original = clean.Files();
        expected_.readOnly = clean.ReadOnlyFiles();
        ASSERT_EQ(expected_.readOnly, template_.readOnly);
        standin::ClearCallLog();
        ASSERT_EQ(clean.Update(), 0u);
        updateCalls_ = PhaseCalls();
        // The backups the update made are left out; those the tree had
        // before (kept ones of an earlier installation) are files the update
        // leaves as they are.
        for (const auto& entry : clean.Files()) {
            if (!IsBackup(entry.first) || expected_.original.count(entry.first) != 0) {
                expected_.updated.insert(entry);
            }
        }
        ASSERT_NE(expected_.updated, expected_.original) << "the clean update changed nothing";
        if (withoutRollback) {
            expected_.committed = clean.Files();
            ASSERT_EQ(Committed(clean, expected_), "");
            return;
        }
        standin::ClearCallLog();
        clean.Rollback();
        rollbackCalls_ = PhaseCalls();
        ASSERT_EQ(RolledBack(clean, expected_), "");
        Cycle again(base_, 1, template_);
        again.Update();
        standin::ClearCallLog();
        again.Commit();
        commitCalls_ = PhaseCalls();
        expected_.committed = again.Files();
        ASSERT_EQ(Committed(again, expected_), "");
    }

    // A fresh stand-in and a fresh copy of the tree for each cycle.
    std::unique_ptr<Cycle> NewCycle() {
        standin::ResetAll();
        return std::make_unique<Cycle>(base_, ++cycles_, template_);
    }

    void Note(const Fault& fault, const std::string& then, const std::string& problem) {
        if (!problem.empty()) findings_.push_back(Name(fault) + ", then " + then + ":" + problem);
    }

    // Runs `each` for every k of `calls` in this shard, once for each way
    // `faultsOf` gives for its call; prints how many it tried and fails the
    // test with what it found. With `onceEach`, only calls repeated with
    // the same detail (the pieces of a large file) are faulted, at their
    // first and their last time.
    template <typename FaultsOf, typename Each>
    void ForEveryCall(const char* phase, const std::vector<Call>& calls, FaultsOf faultsOf,
                      Each each, bool onceEach = false) {
        const std::vector<bool> tried =
            onceEach ? FirstsAndLasts(calls) : std::vector<bool>(calls.size(), true);
        int ks = 0, faults = 0, releases = 0;
        for (int k = 1; k <= static_cast<int>(calls.size()); ++k) {
            if (!test::InThisShard(k) || !tried[k - 1]) continue;
            if (ReleasesOnly(calls[k - 1].function)) {
                ++releases;
                continue;
            }
            ++ks;
            for (const FaultKind kind : faultsOf(calls[k - 1])) {
                ++faults;
                each(FaultAt(calls, k, kind));
            }
        }
        // A phase whose call log came back empty, or a share that tried
        // none, would pass without testing anything.
        EXPECT_FALSE(calls.empty()) << "the " << phase << " phase logged no calls";
        EXPECT_GT(ks, 0) << "no fault tried in the " << phase << " phase";
        std::printf(
            "fault matrix, %s phase: %zu calls; in this share %d k tried in %d ways in all, %d "
            "releases left out; %zu findings\n",
            phase, calls.size(), ks, faults, releases, findings_.size());
        std::string shown;
        for (std::size_t i = 0; i < findings_.size(); ++i) shown += "\n  " + findings_[i];
        EXPECT_TRUE(findings_.empty()) << findings_.size() << " findings:" << shown;
    }

    // A fault in the update: the update names every file it left undone (or
    // fails, saying why); then a rollback gives every byte back, and instead
    // a commit leaves each file as before or as updated and no backup.
    void FaultTheUpdate(bool onceEach = false) {
        ForEveryCall(
            "update", updateCalls_, UpdateFaults,
            [&](const Fault& fault) {
                {
                    auto cycle = NewCycle();
                    Arm(fault);
                    const UINT result = cycle->Update();
                    Note(fault, "nothing", UpdateSaid(*cycle, expected_, result));
                    cycle->Rollback();
                    Note(fault, "rollback", RolledBack(*cycle, expected_));
                }
                {
                    auto cycle = NewCycle();
                    Arm(fault);
                    const bool succeeded = cycle->Update() == 0;
                    cycle->Commit();
                    Note(fault, "commit", Committed(*cycle, expected_, succeeded));
                }
            },
            onceEach);
    }

    // A fault in a rollback: it names every file it did not give back and
    // every entry it left; after the restart that makes the moves it asked
    // for, what is not as before is still recorded, and a second rollback
    // finishes the work.
    void FaultTheRollback(bool onceEach = false) {
        int restartMoves = 0;
        ForEveryCall(
            "rollback", rollbackCalls_, RollbackFaults,
            [&](const Fault& fault) {
                auto cycle = NewCycle();
                cycle->Update();
                const Snapshot before = SnapshotOf(*cycle);
                Arm(fault);
                cycle->Rollback();
                Note(fault, "nothing", RollbackSaid(*cycle, expected_, before));
                restartMoves += standin::PerformPendingMoves();
                Note(fault, "a restart", Recoverable(*cycle, expected_));
                cycle->Rollback();
                Note(fault, "a second rollback", RolledBack(*cycle, expected_));
            },
            onceEach);
        std::printf("fault matrix, rollback phase: %d moves made at a restart\n", restartMoves);
    }

    // A fault in a commit: it names every entry it left, and every backup it
    // left unrecorded; a second commit finishes the work.
    void FaultTheCommit(bool onceEach = false) {
        ForEveryCall(
            "commit", commitCalls_, CommitFaults,
            [&](const Fault& fault) {
                auto cycle = NewCycle();
                cycle->Update();
                const Snapshot before = SnapshotOf(*cycle);
                Arm(fault);
                cycle->Commit();
                Note(fault, "nothing",
                     CommitSaid(*cycle, before) + CommitResumable(*cycle, expected_));
                const std::set<std::string> logged = LoggedBackups(*cycle);
                cycle->Commit();
                Note(fault, "a second commit", Committed(*cycle, expected_, true, logged));
            },
            onceEach);
    }

    // A fault in an update that commits its own work (RollbackDisabled, see
    // Learn): no file is left half written, whatever it failed on; it names
    // every file it left undone and every backup it could not delete, and a
    // record it could not finish holds only entries it names, which a later
    // commit finishes.
    void FaultTheUpdateWithoutRollback(bool onceEach = false) {
        ForEveryCall(
            "update without rollback", updateCalls_, UpdateFaults,
            [&](const Fault& fault) {
                auto cycle = NewCycle();
                Arm(fault);
                const UINT result = cycle->Update();
                Note(fault, "nothing",
                     UpdateSaid(*cycle, expected_, result) + EntriesNamed(*cycle) +
                         CommitResumable(*cycle, expected_, true));
                const std::set<std::string> logged = LoggedBackups(*cycle);
                cycle->Commit();
                Note(fault, "a commit", Committed(*cycle, expected_, true, logged));
            },
            onceEach);
    }

    std::wstring base_;
    CycleTemplate template_;
    Expected expected_;
    std::vector<Call> updateCalls_, rollbackCalls_, commitCalls_;
    std::vector<std::string> findings_;
    int cycles_ = 1;

  private:
    // Which calls a matrix over repeated calls faults: of the calls made
    // more than once with one function and detail, the first and the last.
    // The others are those of any file, which the small tree's matrix
    // faults every one.
    static std::vector<bool> FirstsAndLasts(const std::vector<Call>& calls) {
        std::map<std::pair<std::string, std::string>, std::vector<std::size_t>> seen;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            seen[{calls[i].function, calls[i].subject}].push_back(i);
        }
        std::vector<bool> tried(calls.size(), false);
        for (const auto& entry : seen) {
            const std::vector<std::size_t>& at = entry.second;
            if (at.size() < 2) continue;
            tried[at.front()] = true;
            tried[at.back()] = true;
        }
        return tried;
    }
};

}  // namespace morvane::faults
