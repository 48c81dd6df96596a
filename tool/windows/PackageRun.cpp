#include "windows/PackageRun.h"

#include <optional>

#include "preview/PackageRunFacts.h"
#include "preview/PathMap.h"
#include "preview/PreviewTarget.h"
#include "update/UpdatePass.h"
#include "windows/PackageActionData.h"
#include "windows/PackageReader.h"
#include "windows/PreviewStaging.h"
#include "windows/ScratchFolder.h"
#include "windows/SetsTakingPart.h"

namespace morvane::tool {

std::map<std::wstring, SetRunFacts> RunOverPackageFiles(MSIHANDLE session,
                                                        const std::wstring& packagePath,
                                                        std::wstring& error) {
    ScratchFolder scratch;
    if (!scratch.Create()) {
        error = L"no temporary folder can be made";
        return {};
    }
    Staging staging;
    staging.stage = scratch.Path() + L"\\files";
    if (!StagePackageFiles(session, packagePath, staging, error)) return {};

    // Data the installation refuses stops it before any file (M214).
    const std::optional<ActionDataReader> data = ReadPackageActionData(session);
    if (!data) return {};
    TxtManager manager;
    LoadSetsTakingPart(manager, *data, false, SetsWithoutComponent(session));
    // Only the package's files are in the stage: nothing of this machine's
    // is copied, so a set finds what the package alone brings.
    PathMap paths;
    StageSets(manager, staging, false, paths);
    PreviewTarget pass;
    UpdatePass(manager, pass, pass).Run();
    return PackageRunFacts(manager, pass, paths, [&](const std::wstring& path) {
        return staging.packageFiles.count(PathKey(path)) != 0;
    });
}

}  // namespace morvane::tool
