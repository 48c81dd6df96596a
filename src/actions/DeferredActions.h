// The three exports that run from the installation script as deferred,
// rollback and commit actions. Each rebuilds the update model from its
// CustomActionData (the ActionData the immediate action captured when it
// scheduled them) with WOW64 file-system redirection off, and does its work.
// No exception leaves any of them; results are 0 or 1603 only.
#pragma once

#include "installer/MsiApi.h"
#include "update/StreamedFile.h"

// Applies the updates (the update pass): 0, or 1603 when a file failed in a
// set with StopOnError or the pass could not finish. Also 1603 when the data
// names file sets but no product code, since nothing changed could then be
// recorded for rollback. Empty CustomActionData: nothing to do, 0; data the
// installer could not give: 1603. Every failure is told in the log.
extern "C" UINT __stdcall OnMorvaneConfig(MSIHANDLE install);

namespace morvane {
// OnMorvaneConfig's work, with `limits` for the files it goes through a
// piece at a time (the export's are the defaults), inside no boundary: it may
// raise.
UINT ApplyUpdates(MSIHANDLE install, const StreamLimits& limits);
}  // namespace morvane

// Restores every file of the product's backup record and removes the record.
// Always 0; what it could not do (also for data the installer could not give)
// is told in the log as a warning.
extern "C" UINT __stdcall OnMorvaneRollback(MSIHANDLE install);

// Deletes the backups that are not kept and removes the product's record.
// Always 0; what it could not do is told in the log.
extern "C" UINT __stdcall OnMorvaneCommit(MSIHANDLE install);
