#include "actions/DeferredActions.h"

#include "actiondata/ActionDataReader.h"
#include "actions/ExportBoundary.h"
#include "backup/BackupStore.h"
#include "backup/Backups.h"
#include "errors/InstallerReporter.h"
#include "filesystem/RedirectionGuard.h"
#include "model/TxtManager.h"
#include "update/UpdatePass.h"

namespace morvane {
namespace {

// The shared driver of the three exports. The guard, the reader and the
// model live in this scope and are released in reverse order on every way
// out, so redirection is switched back on also when something raises.
template <typename Work>
UINT RunDeferred(MSIHANDLE install, int mode, Work work) {
    const RedirectionGuard guard;
    ActionDataReader data(install);
    if (!data.Parse()) {
        // Run without the immediate action having scheduled it: there is
        // nothing to apply, commit or roll back.
        return ERROR_SUCCESS;
    }
    TxtManager manager(install);
    manager.Load(data, mode);
    return work(manager);
}

UINT RunUpdatePass(TxtManager& manager) {
    if (manager.ProductCode.empty()) {
        // Without a product code the backups could not be recorded, and a
        // change that rollback cannot undo is not made.
        return manager.FileSets.empty() ? ERROR_SUCCESS : ERROR_INSTALL_FAILURE;
    }
    // The product's record is opened once for the whole pass.
    const HeldRecord record(manager.ProductCode);
    return Run(manager);
}

UINT RollbackRecord(TxtManager& manager) {
    // An empty product code would name the parent key of every product's
    // record: never restore from or remove that.
    if (manager.ProductCode.empty()) return ERROR_SUCCESS;
    InstallerReporter reporter(manager.InstallHandle);
    Rollback(manager.ProductCode, reporter);
    return ERROR_SUCCESS;
}

UINT CommitRecord(TxtManager& manager) {
    if (manager.ProductCode.empty()) return ERROR_SUCCESS;
    InstallerReporter reporter(manager.InstallHandle);
    Commit(manager.ProductCode, reporter);
    return ERROR_SUCCESS;
}

UINT ApplyUpdates(MSIHANDLE install) {
    return RunDeferred(install, LoadMode::Apply, RunUpdatePass);
}

UINT RollBackUpdates(MSIHANDLE install) {
    return RunDeferred(install, LoadMode::Rollback, RollbackRecord);
}

UINT CommitUpdates(MSIHANDLE install) {
    return RunDeferred(install, LoadMode::Commit, CommitRecord);
}

}  // namespace
}  // namespace morvane

// Something raised that escapes the driver fails the update action; rollback
// and commit end in order, since the installer has no use for their failure.
extern "C" UINT __stdcall OnMorvaneConfig(MSIHANDLE install) {
    return morvane::RunAtBoundary(morvane::ApplyUpdates, install, ERROR_INSTALL_FAILURE);
}

extern "C" UINT __stdcall OnMorvaneRollback(MSIHANDLE install) {
    return morvane::RunAtBoundary(morvane::RollBackUpdates, install, ERROR_SUCCESS);
}

extern "C" UINT __stdcall OnMorvaneCommit(MSIHANDLE install) {
    return morvane::RunAtBoundary(morvane::CommitUpdates, install, ERROR_SUCCESS);
}
