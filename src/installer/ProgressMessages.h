// The messages that move the installer's progress bar and show what an
// action is working on. An immediate action adds to the total of the
// installation script for the work it schedules; the deferred action spends
// those ticks as it goes and names the item it is at, which the installer
// shows through the action's ActionText template. Each answers what
// MsiProcessMessage answers (IDCANCEL when the user asked to cancel), 0 for
// handle 0.
#pragma once

#include <string>

#include "installer/MsiApi.h"

namespace morvane {

// Adds `ticks` to the total the progress bar of the script runs to.
int AddProgressTotal(MSIHANDLE install, int ticks);

// Moves the progress bar on by `ticks`.
int AdvanceProgress(MSIHANDLE install, int ticks);

// Shows `item` as field 1 of the running action's ActionText template.
int ShowActionData(MSIHANDLE install, const std::wstring& item);

}  // namespace morvane
