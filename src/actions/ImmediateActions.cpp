#include "actions/ImmediateActions.h"

#include "actiondata/ActionDataFormat.h"
#include "actions/ExportBoundary.h"
#include "actions/KeepRowForComponentState.h"
#include "installer/DatabaseView.h"
#include "installer/InstallerServices.h"
#include "installer/TableSerializer.h"

namespace morvane {
namespace {

// Rollback first, so a failure of a later action is undone; the action that
// changes files last.
const wchar_t* const kScheduledActions[] = {L"QX_MorvaneRollback", L"QX_MorvaneCommit",
                                            L"QX_MorvaneConfig"};

// The properties section, U+0003, then the sections of both tables read
// through `view`, with the install-time row filter or with none.
std::wstring BuildActionData(MSIHANDLE install, DatabaseView& view, bool filterRows) {
    std::wstring data;
    SerializeProperties(install, data);
    data += kSectionSeparator;
    data += SerializeTables(view, install,
                            filterRows ? RowFilter(KeepRowForComponentState) : RowFilter());
    return data;
}

UINT Install(MSIHANDLE install) {
    DatabaseView view(install);
    const std::wstring data = BuildActionData(install, view, true);
    for (const wchar_t* action : kScheduledActions) {
        // The installer captures the property named like the action as that
        // action's CustomActionData at the moment it is scheduled.
        if (MsiSetPropertyW(install, action, data.c_str()) != ERROR_SUCCESS) {
            return ERROR_INSTALL_FAILURE;
        }
        if (!ScheduleAction(install, action)) return ERROR_INSTALL_FAILURE;
    }
    return ERROR_SUCCESS;
}

UINT StoreActionData(MSIHANDLE install) {
    DatabaseView view(install);
    const std::wstring data = BuildActionData(install, view, false);
    MsiSetPropertyW(install, L"CustomActionData", data.c_str());
    return ERROR_SUCCESS;
}

}  // namespace
}  // namespace morvane

// Something raised while ActionData is built fails the installation; the
// test export succeeds whatever happens.
extern "C" UINT __stdcall OnMorvaneInstall(MSIHANDLE install) {
    return morvane::RunAtBoundary(morvane::Install, install, ERROR_INSTALL_FAILURE);
}

extern "C" UINT __stdcall TestMorvaneDataReader(MSIHANDLE install) {
    return morvane::RunAtBoundary(morvane::StoreActionData, install, ERROR_SUCCESS);
}
