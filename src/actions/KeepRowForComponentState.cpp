#include "actions/KeepRowForComponentState.h"

#include "actiondata/ActionDataSchema.h"
#include "model/FieldNumber.h"

namespace morvane {
namespace {

bool IsLocalOrSource(INSTALLSTATE state) {
    return state == INSTALLSTATE_LOCAL || state == INSTALLSTATE_SOURCE;
}

bool IsAbsentOrRemoved(INSTALLSTATE state) {
    return state == INSTALLSTATE_ABSENT || state == INSTALLSTATE_REMOVED;
}

// Whether the component of `row` is installed and being removed; false when
// its state cannot be read.
bool IsBeingRemoved(MSIHANDLE install, const TableRow& row) {
    const std::wstring& component = DatabaseView::FieldOf(row, SetColumn::Component);
    INSTALLSTATE installed = INSTALLSTATE_UNKNOWN;
    INSTALLSTATE action = INSTALLSTATE_UNKNOWN;
    if (MsiGetComponentStateW(install, component.c_str(), &installed, &action) != ERROR_SUCCESS) {
        return false;
    }
    return IsAbsentOrRemoved(action) && IsLocalOrSource(installed);
}

}  // namespace

bool GivesBackForComponentState(MSIHANDLE install, const TableRow& row) {
    const std::int32_t options = FieldNumber(DatabaseView::FieldOf(row, SetColumn::Options));
    return (options & SetOption::GiveBackOnUninstall) != 0 && IsBeingRemoved(install, row);
}

bool KeepRowForComponentState(const std::wstring& table, MSIHANDLE install, const TableRow& row) {
    if (table != kSetTable) return true;
    const std::wstring& component = DatabaseView::FieldOf(row, SetColumn::Component);
    const std::int32_t options = FieldNumber(DatabaseView::FieldOf(row, SetColumn::Options));
    INSTALLSTATE installed = INSTALLSTATE_UNKNOWN;
    INSTALLSTATE action = INSTALLSTATE_UNKNOWN;
    if (MsiGetComponentStateW(install, component.c_str(), &installed, &action) != ERROR_SUCCESS) {
        return false;
    }
    if ((options & SetOption::ApplyOnInstall) != 0 &&
        (IsLocalOrSource(action) ||
         (action == INSTALLSTATE_DEFAULT && IsLocalOrSource(installed)))) {
        return true;
    }
    return (options & (SetOption::ApplyOnUninstall | SetOption::GiveBackOnUninstall)) != 0 &&
           IsAbsentOrRemoved(action) && IsLocalOrSource(installed);
}

}  // namespace morvane
