#include "actions/DeferredActions.h"

#include "actiondata/ActionDataReader.h"
#include "actions/ExportBoundary.h"
#include "actions/InstallerObserver.h"
#include "backup/BackupStore.h"
#include "backup/Backups.h"
#include "backup/GiveBackStore.h"
#include "errors/CaughtFailure.h"
#include "errors/Exception.h"
#include "report/InstallerReporter.h"
#include "filesystem/RedirectionGuard.h"
#include "giveback/GiveBack.h"
#include "model/TxtManager.h"
#include "update/DiskTarget.h"
#include "update/UpdatePass.h"

#include <string>

namespace morvane {
namespace {

// What each export is, for its reports.
struct DeferredKind {
    int mode;             // LoadMode
    const wchar_t* job;   // what the action does, after "could not"
    const wchar_t* left;  // what stays when it cannot begin
    UINT onFailure;       // its result then
};

const DeferredKind kApply{LoadMode::Apply, L"update the files", L"no file was changed",
                          ERROR_INSTALL_FAILURE};
const DeferredKind kRollback{LoadMode::Rollback, L"roll the file updates back",
                             L"the backups and their record are kept", ERROR_SUCCESS};
const DeferredKind kCommit{LoadMode::Commit, L"drop the backups of the file updates",
                           L"the backups and their record are kept", ERROR_SUCCESS};

void Tell(MSIHANDLE install, const std::wstring& text) {
    InstallerReporter reporter(install);
    reporter.Report(Exception(text));
}

// The work of an export. The guard, the reader and the model live in this
// scope and are released in reverse order on every way out, so redirection
// is switched back on also when something raises.
template <typename Work>
UINT RunDeferredWork(MSIHANDLE install, const DeferredKind& kind, Work work) {
    const RedirectionGuard guard;
    ActionDataReader data(install);
    if (!data.Readable()) {
        // Not knowing its work is not having none.
        Tell(install, std::wstring(L"Morvane could not ") + kind.job +
                          L": the installer did not give the action its data (CustomActionData); " +
                          kind.left + L".");
        return kind.onFailure;
    }
    if (!data.Parse()) {
        // Run without the immediate action having scheduled it: there is
        // nothing to apply, commit or roll back.
        return ERROR_SUCCESS;
    }
    TxtManager manager;
    manager.Load(data, kind.mode);
    return work(manager, install);
}

// The shared driver of the three exports: what raises out of the work (no
// memory left, in practice) is told before the boundary gives the export's
// result for it. The update, rollback and commit themselves never raise, so
// what does comes before any of them began: nothing is done.
template <typename Work>
UINT RunDeferred(MSIHANDLE install, const DeferredKind& kind, Work work) {
    try {
        return RunDeferredWork(install, kind, work);
    } catch (...) {
        try {
            std::wstring reason = CaughtDescription();
            if (!reason.empty() && reason.back() == L'.') reason.pop_back();
            Tell(install, std::wstring(L"Morvane could not ") + kind.job + L": " + reason + L"; " +
                              kind.left + L".");
        } catch (...) {
        }
        throw;
    }
}

// Whether this run is the removal of this version by a major upgrade, which
// hands what it keeps to the new version's give-back store.
bool HandsOver(const TxtManager& manager) {
    return !manager.UpgradingProductCode.empty() &&
           manager.UpgradingProductCode != manager.ProductCode;
}

// The hand-over waits in the new version's store end with this run's commit.
void CommitHandedOver(const TxtManager& manager, Reporter& reporter) {
    if (!HandsOver(manager)) return;
    GiveBackStore theirs(manager.UpgradingProductCode);
    CommitGiveBacks(theirs, reporter);
}

UINT RunUpdatePass(TxtManager& manager, MSIHANDLE install, const StreamLimits& limits) {
    if (manager.ProductCode.empty()) {
        // Without a product code the backups could not be recorded, and a
        // change that rollback cannot undo is not made.
        if (manager.FileSets.empty()) return ERROR_SUCCESS;
        Tell(install,
             L"Morvane could not update the files: its data names no product code, under "
             L"which the backups would be recorded; no file was changed.");
        return ERROR_INSTALL_FAILURE;
    }
    // The product's record and its give-back store are opened once for the
    // whole pass, the give-back's files included.
    ProductRecord record(manager.ProductCode);
    GiveBackStore store(manager.ProductCode);
    // The files of the sets being removed are given back before any other
    // set runs, ApplyOnUninstall ones included.
    InstallerReporter reporter(install);
    // What an older version handed over is this version's before its own
    // sets look up what they keep.
    TakeOverHandedFiles(manager, record, reporter);
    if (!GiveBackSets(manager, record, reporter)) return ERROR_INSTALL_FAILURE;
    DiskTarget disk(record, store);
    InstallerObserver observer(install);
    const UINT result = UpdatePass(manager, disk, observer, limits).Run();
    // No commit follows an installation without rollback: the pass ended
    // the backup record itself, and the give-back store follows it.
    if (result == ERROR_SUCCESS && !manager.RollbackDisabled.empty()) {
        CommitGiveBacks(store, reporter);
        CommitHandedOver(manager, reporter);
    }
    return result;
}

// Rollback and commit end the product's record, reporting through the
// installer. An empty product code would name the parent key of every
// product's record: never restore from or remove that.
template <typename Ending>
UINT EndRecord(const TxtManager& manager, MSIHANDLE install, Ending ending) {
    if (manager.ProductCode.empty()) return ERROR_SUCCESS;
    InstallerReporter reporter(install);
    ending(manager.ProductCode, reporter);
    return ERROR_SUCCESS;
}

UINT RollbackRecord(TxtManager& manager, MSIHANDLE install) {
    return EndRecord(manager, install, [&manager](const std::wstring& code, Reporter& to) {
        Rollback(code, to);
        RollBackGiveBacks(code, to);
        if (HandsOver(manager)) RollBackGiveBacks(manager.UpgradingProductCode, to);
    });
}

UINT CommitRecord(TxtManager& manager, MSIHANDLE install) {
    return EndRecord(manager, install, [&manager](const std::wstring& code, Reporter& to) {
        Commit(code, to);
        GiveBackStore store(code);
        CommitGiveBacks(store, to);
        CommitHandedOver(manager, to);
    });
}

UINT ApplyWithDefaults(MSIHANDLE install) { return ApplyUpdates(install, StreamLimits()); }

UINT RollBackUpdates(MSIHANDLE install) { return RunDeferred(install, kRollback, RollbackRecord); }

UINT CommitUpdates(MSIHANDLE install) { return RunDeferred(install, kCommit, CommitRecord); }

}  // namespace

UINT ApplyUpdates(MSIHANDLE install, const StreamLimits& limits) {
    return RunDeferred(install, kApply, [&](TxtManager& manager, MSIHANDLE session) {
        return RunUpdatePass(manager, session, limits);
    });
}

}  // namespace morvane

// Something raised that escapes the driver fails the update action; rollback
// and commit end in order, since the installer has no use for their failure.
extern "C" UINT __stdcall OnMorvaneConfig(MSIHANDLE install) {
    return morvane::RunAtBoundary(morvane::ApplyWithDefaults, install, ERROR_INSTALL_FAILURE);
}

extern "C" UINT __stdcall OnMorvaneRollback(MSIHANDLE install) {
    return morvane::RunAtBoundary(morvane::RollBackUpdates, install, ERROR_SUCCESS);
}

extern "C" UINT __stdcall OnMorvaneCommit(MSIHANDLE install) {
    return morvane::RunAtBoundary(morvane::CommitUpdates, install, ERROR_SUCCESS);
}
