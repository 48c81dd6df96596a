#include "actions/ImmediateActions.h"

#include "actiondata/ActionDataFormat.h"
#include "actiondata/ActionDataSchema.h"
#include "actiondata/TableSerializer.h"
#include "actions/ExportBoundary.h"
#include "actions/KeepRowForComponentState.h"
#include "report/ErrorReport.h"
#include "errors/Exception.h"
#include "errors/MessageNumbers.h"
#include "installer/DatabaseView.h"
#include "installer/InstallerServices.h"
#include "installer/ProgressMessages.h"
#include "update/SetProgress.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <optional>
#include <string>

namespace morvane {
namespace {

// Rollback first, so a failure of a later action is undone; the action that
// changes files last.
const wchar_t* const kScheduledActions[] = {ActionName::Rollback, ActionName::Commit,
                                            ActionName::Config};

// More sets than the progress total can count in ticks share its end.
constexpr std::size_t kMaxSets = INT_MAX / kTicksPerSet;

// The ActionData of both tables read through `view`, with the install-time
// row filter or with none.
std::wstring BuildActionData(MSIHANDLE install, DatabaseView& view, bool filterRows) {
    return SerializeActionData(install, view,
                               filterRows ? RowFilter(KeepRowForComponentState) : RowFilter());
}

// The ActionData of the installation: with the install-time row filter, and
// with the Keys of the sets it gives back (GiveBackOnUninstall) in their
// property. The rows tell which sets those are, and the properties come
// first in the data, so data that names such a set is made a second time
// with the property set.
std::wstring BuildInstallData(MSIHANDLE install, DatabaseView& view) {
    std::wstring givingBack;
    const RowFilter filter = [&givingBack](const std::wstring& table, MSIHANDLE handle,
                                           const TableRow& row) {
        if (!KeepRowForComponentState(table, handle, row)) return false;
        if (table == kSetTable && GivesBackForComponentState(handle, row)) {
            givingBack += DatabaseView::FieldOf(row, SetColumn::Key);
            givingBack += L'\n';
        }
        return true;
    };
    std::wstring data = SerializeActionData(install, view, filter);
    if (givingBack.empty()) return data;
    if (MsiSetPropertyW(install, PropertyName::GiveBackSets, givingBack.c_str()) != ERROR_SUCCESS) {
        throw RefusedValue(L"property " + std::wstring(PropertyName::GiveBackSets));
    }
    DatabaseView again(install);
    return BuildActionData(install, again, true);
}

// The ActionData `build` makes, or nothing when a value was refused
// (RefusedValue): that failure then goes to the installer as an error
// message, which the installer logs and shows at the user interface level
// of the installation, where a message box of our own would stop a silent
// installation.
template <typename Build>
std::optional<std::wstring> DataOrReportRefused(MSIHANDLE install, Build build) {
    try {
        return build();
    } catch (const Exception& refused) {
        LogException(refused, install);
        return std::nullopt;
    }
}

UINT Install(MSIHANDLE install) {
    DatabaseView view(install);
    const std::optional<std::wstring> data =
        DataOrReportRefused(install, [&] { return BuildInstallData(install, view); });
    // A value holding a separator would shift every field after it, and the
    // deferred action would apply rules nobody wrote: nothing is scheduled,
    // so no file is touched.
    if (!data) return ERROR_INSTALL_FAILURE;
    // The data holds formatted patterns, which may carry secrets: the three
    // properties are hidden from the installer's log before they are set.
    if (!HideProperties(install, {std::begin(kScheduledActions), std::end(kScheduledActions)})) {
        return ERROR_INSTALL_FAILURE;
    }
    // The update's share of the progress bar, which it spends set by set.
    const std::size_t sets = std::min<std::size_t>(FileSetCount(*data), kMaxSets);
    if (sets != 0) AddProgressTotal(install, static_cast<int>(sets) * kTicksPerSet);
    for (const wchar_t* action : kScheduledActions) {
        // The installer captures the property named like the action as that
        // action's CustomActionData at the moment it is scheduled.
        if (MsiSetPropertyW(install, action, data->c_str()) != ERROR_SUCCESS) {
            return ERROR_INSTALL_FAILURE;
        }
        if (!ScheduleAction(install, action)) return ERROR_INSTALL_FAILURE;
    }
    return ERROR_SUCCESS;
}

UINT StoreActionData(MSIHANDLE install) {
    DatabaseView view(install);
    const std::optional<std::wstring> data =
        DataOrReportRefused(install, [&] { return BuildActionData(install, view, false); });
    if (!data) return ERROR_SUCCESS;
    // The same data as the install's, secrets included: hidden the same way,
    // and not stored when it cannot be hidden.
    if (!HideProperties(install, {L"CustomActionData"})) return ERROR_SUCCESS;
    MsiSetPropertyW(install, L"CustomActionData", data->c_str());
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
