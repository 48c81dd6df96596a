// The sets an installation or a removal runs, as preview and lint run the
// update pass: every component that exists counts as installed (or
// removed), and a set whose component the package lacks never runs.
#pragma once

#include <map>
#include <string>

#include "actiondata/ActionDataReader.h"
#include "model/TxtManager.h"

namespace morvane::tool {

// The set keys the installation never runs, with their missing component
// (SetsWithoutComponent).
using NeverRun = std::map<std::wstring, std::wstring>;

// Loads `data` into `manager` and keeps the sets that take part: at install
// those with ApplyOnInstall, at uninstall those with ApplyOnUninstall, and
// never one of `never`.
void LoadSetsTakingPart(TxtManager& manager, const ActionDataReader& data, bool uninstall,
                        const NeverRun& never);

// Loads `data` into `manager` and keeps the sets a removal gives back first
// (GiveBackOnUninstall, each marked GivingBack), never one of `never`.
void LoadSetsGivingBack(TxtManager& manager, const ActionDataReader& data, const NeverRun& never);

}  // namespace morvane::tool
