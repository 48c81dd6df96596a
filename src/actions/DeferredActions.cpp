#include "actions/DeferredActions.h"

#include "Backups.h"
#include "TxtManager.h"
#include "UpdatePass.h"
#include "actiondata/ActionDataReader.h"
#include "filesystem/RedirectionGuard.h"
#include "registry/BackupStore.h"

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

UINT Config(TxtManager& manager) {
    if (manager.ProductCode.empty()) {
        // Without a product code the backups could not be recorded, and a
        // change that rollback cannot undo is not made.
        return manager.FileSets.empty() ? ERROR_SUCCESS : ERROR_INSTALL_FAILURE;
    }
    return Run(manager);
}

UINT RollbackRecord(TxtManager& manager) {
    // An empty product code would name the parent key of every product's
    // record: never restore from or remove that.
    if (!manager.ProductCode.empty()) Rollback(manager.ProductCode);
    return ERROR_SUCCESS;
}

UINT CommitRecord(TxtManager& manager) {
    if (!manager.ProductCode.empty()) {
        DeleteBackups(manager.ProductCode);
        RemoveBackupRecord(manager.ProductCode);
    }
    return ERROR_SUCCESS;
}

}  // namespace
}  // namespace morvane

// The boundary: an exception must never cross into the installer. One that
// escapes the driver (memory running out while the data is read or the model
// built, in practice) fails the update action; rollback and commit end in
// order, since the installer has no use for their failure.
extern "C" UINT __stdcall OnMorvaneConfig(MSIHANDLE install) {
    try {
        return morvane::RunDeferred(install, morvane::LoadMode::Apply, morvane::Config);
    } catch (...) {
        return ERROR_INSTALL_FAILURE;
    }
}

extern "C" UINT __stdcall OnMorvaneRollback(MSIHANDLE install) {
    try {
        return morvane::RunDeferred(install, morvane::LoadMode::Rollback, morvane::RollbackRecord);
    } catch (...) {
        return ERROR_SUCCESS;
    }
}

extern "C" UINT __stdcall OnMorvaneCommit(MSIHANDLE install) {
    try {
        return morvane::RunDeferred(install, morvane::LoadMode::Commit, morvane::CommitRecord);
    } catch (...) {
        return ERROR_SUCCESS;
    }
}
