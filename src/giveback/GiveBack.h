// The give-back at uninstall, and its end at the uninstall's commit or
// rollback. For each file that a set with GiveBackOnUninstall changed or
// created (the give-back store, backup/GiveBackStore.h) and whose set's
// component is being removed:
// - it holds what the installation left: its original comes back, byte for
//   byte;
// - it holds its original already: nothing is written;
// - it was created by the installation and holds exactly what it wrote: it
//   is deleted (the very file whose bytes were compared, by its identity);
//   changed since: it stays, and that is reported;
// - it changed since: the installation's change is taken out of it by a
//   three-way merge of lines (merge/ThreeWayMerge.h) when the user's changes
//   touch other lines; otherwise it keeps its text, its original is written
//   beside it as name.ext.orig (name_1.ext.orig... when taken) and the
//   conflict is reported, naming both;
// - it is missing: nothing is created.
// Every write goes through the checks of an update (the folders held, links
// refused, one handle from the read to the write) and has its own backup and
// entry in the uninstall's backup record, so the uninstall's rollback gives
// it back too. The kept original and the store's entry go only at the
// uninstall's commit.
#pragma once

#include "backup/BackupStore.h"
#include "backup/GiveBackStore.h"
#include "errors/Reporter.h"
#include "model/TxtManager.h"

namespace morvane {

// Gives back the files of every set of `manager` marked GivingBack, set by
// set, one log line per file; their backups go in `record`, the product's. A file that fails is
// reported (with its set's Key) and its entry stays; the answer is false when that happened in a
// set with StopOnError (the action then fails). Never raises.
bool GiveBackSets(const TxtManager& manager, ProductRecord& record, Reporter& reporter);

// Before an update of this product runs its sets: each entry that the
// removal of an older version handed over (a major upgrade) is taken over by
// this run's set of the same Key with GiveBackOnUninstall, or its file is
// given back when this version has no such set. One log line per file; a
// file that fails is reported and its entry stays marked for the next run.
// Never raises.
void TakeOverHandedFiles(const TxtManager& manager, ProductRecord& record,
                         Reporter& reporter) noexcept;

// At commit: carries out what the installation or uninstall staged in the
// product's give-back store, deleting the kept original of each file given
// back; what cannot be ended stays, and is reported. At rollback: drops what was
// staged. Then the store's keys go when they are empty. Never raise.
void CommitGiveBacks(GiveBackStore& store, Reporter& reporter) noexcept;
void RollBackGiveBacks(const std::wstring& productCode, Reporter& reporter) noexcept;

}  // namespace morvane
