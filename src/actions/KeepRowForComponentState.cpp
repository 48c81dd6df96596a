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

}  // namespace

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
    return (options & SetOption::ApplyOnUninstall) != 0 && IsAbsentOrRemoved(action) &&
           IsLocalOrSource(installed);
}

}  // namespace morvane
