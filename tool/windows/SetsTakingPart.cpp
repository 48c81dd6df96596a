#include "windows/SetsTakingPart.h"

#include "actiondata/ActionDataSchema.h"
#include "model/FileSet.h"

namespace morvane::tool {

void LoadSetsTakingPart(TxtManager& manager, const ActionDataReader& data, bool uninstall,
                        const NeverRun& never) {
    manager.Load(data, LoadMode::Apply);
    const std::int32_t bit = uninstall ? SetOption::ApplyOnUninstall : SetOption::ApplyOnInstall;
    manager.FileSets.RemoveIf(
        [&](const FileSet& set) { return (set.Options & bit) == 0 || never.count(set.Key) != 0; });
}

void LoadSetsGivingBack(TxtManager& manager, const ActionDataReader& data, const NeverRun& never) {
    manager.Load(data, LoadMode::Apply);
    manager.FileSets.RemoveIf([&](const FileSet& set) {
        return (set.Options & SetOption::GiveBackOnUninstall) == 0 || never.count(set.Key) != 0;
    });
    for (FileSet& set : manager.FileSets) set.GivingBack = true;
}

}  // namespace morvane::tool
