// The two exports that run as immediate custom actions, while the installer
// still has the installation database open. Both build the ActionData text:
// section 0 from installer properties, then the rows of QX_MorvaneSet and
// QX_Morvane. No exception leaves either export.
#pragma once

#include "installer/MsiApi.h"

// Builds ActionData with the install-time row filter, adds the three names
// below to MsiHiddenProperties (so the installer keeps the data, formatted
// secrets and all, out of its log) and, for QX_MorvaneRollback,
// QX_MorvaneCommit and QX_MorvaneConfig in that order, sets the property of
// that name to it and schedules the action of that name (clearing the
// property again). 0 when all three are scheduled; 1603 at the first failed
// step, with the remaining names not attempted and the actions scheduled
// before staying scheduled. A value that holds a separator character of the
// data is reported as ControlCharacter with where it is, and gives 1603 with
// nothing hidden, set or scheduled; so does a MsiHiddenProperties that cannot
// be read or written. 1603 also when an exception is raised.
extern "C" UINT __stdcall OnMorvaneInstall(MSIHANDLE install);

// Builds ActionData without a row filter and stores it in CustomActionData,
// where a deferred action would find it, so a package can test the deferred
// side, after adding CustomActionData to MsiHiddenProperties (nothing is
// stored when that fails). A value holding a separator is reported as
// OnMorvaneInstall reports it, and nothing is stored. Always 0.
extern "C" UINT __stdcall TestMorvaneDataReader(MSIHANDLE install);
