// The install-time row filter: which file sets take part in this installation.
#pragma once

#include "installer/DatabaseView.h"
#include "installer/MsiApi.h"

#include <string>

namespace morvane {

// A RowFilter (see actiondata/TableSerializer.h). Rows of every table but QX_MorvaneSet (exact
// name) are kept. A file set is kept when its Options has ApplyOnInstall and its Component is being
// installed (action state local or source, or default while installed local or source), or has
// ApplyOnUninstall and its component, installed local or from source, is being removed (action
// state absent or removed), or likewise has GiveBackOnUninstall (GivesBackForComponentState).
// Options is read as the C library's base-10 conversion reads it (empty
// or not a number: 0). A component whose state cannot be read drops the row; nothing is reported.
bool KeepRowForComponentState(const std::wstring& table, MSIHANDLE install, const TableRow& row);

// Whether the file set of `row` (a QX_MorvaneSet row) gives its files back in this run: its
// Options has GiveBackOnUninstall and its component, installed local or from source, is being
// removed. False when the component's state cannot be read.
bool GivesBackForComponentState(MSIHANDLE install, const TableRow& row);

}  // namespace morvane
