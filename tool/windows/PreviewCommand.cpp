#include "windows/PreviewCommand.h"

#include <windows.h>

#include <map>
#include <set>

#include "actiondata/ActionDataReader.h"
#include "actions/ImmediateActions.h"
#include "model/FileSet.h"
#include "model/TxtManager.h"
#include "preview/DriveRootMap.h"
#include "preview/PathMap.h"
#include "preview/PreviewTarget.h"
#include "update/UpdatePass.h"
#include "windows/Console.h"
#include "windows/PackageReader.h"
#include "windows/PackageSession.h"
#include "windows/PreviewReport.h"
#include "windows/PreviewStaging.h"
#include "windows/ScratchFolder.h"
#include "windows/SetsTakingPart.h"

namespace morvane::tool {
namespace {

// Writes the new files, in their encodings as the pass wrote them, below
// `out` by drive root.
bool WriteOut(const std::wstring& out, const PreviewTarget& pass, const PathMap& paths,
              const Console& console) {
    bool ok = true;
    for (const auto& [path, change] : pass.Changes()) {
        const auto target = MapBelow(out, paths.Shown(path));
        if (!target || !CreateFolders(FolderOf(*target)) ||
            !CopyFileW(path.c_str(), target->c_str(), FALSE)) {
            console.Line(L"cannot write " + (target ? *target : paths.Shown(path)));
            ok = false;
        }
    }
    return ok;
}

void PrintHeading(const Console& console, const CommandLine& line, const Staging& staging,
                  const NeverRun& never) {
    console.Line(L"Preview of " + line.package + L": " +
                 (line.uninstall ? L"removal, every component removed"
                                 : L"installation, every component installed"));
    console.Line(
        L"Files from: " +
        (staging.target.empty()
             ? std::wstring(line.uninstall ? L"this machine" : L"the package and this machine")
             : staging.target + L" (by drive root)"));
    console.Line(L"");
    for (const auto& [key, component] : never) {
        console.Line(L"Set " + key + L": never runs: its Component \"" + component +
                     L"\" is not in the Component table");
    }
}

// The files that the install sets would change once more when they run again
// (a repair) over what the installation left.
std::set<std::wstring> ChangedAtRepair(MSIHANDLE session, const ActionDataReader& data,
                                       const Staging& staging, const NeverRun& never) {
    TxtManager again(session);
    LoadSetsTakingPart(again, data, false, never);
    PathMap unused;
    StageSets(again, staging, false, unused);
    PreviewTarget repair;
    Run(again, repair);
    std::set<std::wstring> changed;
    for (const auto& [path, change] : repair.Changes()) changed.insert(path);
    return changed;
}

void PrintOutcome(const Console& console, const PreviewTarget& pass, UINT result,
                  std::size_t changedAgain) {
    std::size_t created = 0;
    for (const auto& [path, change] : pass.Changes()) created += change.created ? 1 : 0;
    if (result == ERROR_SUCCESS) {
        const std::size_t written = pass.Changes().size();
        console.Line(L"The update succeeds: " + std::to_wstring(written) +
                     (written == 1 ? L" file" : L" files") + L" written (" +
                     std::to_wstring(written - created) + L" changed, " + std::to_wstring(created) +
                     L" created)" +
                     (changedAgain == 0 ? L"."
                                        : L"; a repair would change " +
                                              std::to_wstring(changedAgain) + L" of them again."));
    } else {
        console.Line(L"The update fails (1603): the installation rolls back.");
    }
    if (pass.FinishedWithoutRollback()) {
        console.Line(L"Rollback is disabled: the backups that are not kept go at once.");
    }
}

}  // namespace

int RunPreview(const CommandLine& line) {
    const std::wstring package = FullPathOr(line.package);
    PackageSession session;
    std::wstring error;
    const SecretMask none;
    if (!session.Open(package, line.properties, error)) {
        Console(none).Line(line.package + L": the package cannot be read: " + error);
        return 2;
    }
    const SecretMask mask = HiddenPropertyMask(session.Handle());
    const Console console(mask);
    ScratchFolder scratch;
    if (!scratch.Create()) {
        console.Line(L"morvane: no temporary folder can be made");
        return 2;
    }
    Staging staging;
    staging.stage = scratch.Path() + L"\\files";
    staging.uninstall = line.uninstall;
    if (!line.target.empty()) staging.target = FullPathOr(line.target);
    if (!StagePackageFiles(session.Handle(), package, staging, error)) {
        console.Line(line.package + L": the package's files cannot be read: " + error);
        return 2;
    }

    // The ActionData the immediate action hands to the update, here without
    // its filter by component state.
    TestMorvaneDataReader(session.Handle());
    ActionDataReader data(session.Handle());
    if (!data.Parse()) {
        // The immediate action refused the data (a value holds a separator
        // of the action data, 4121): the installation stops before any file.
        console.Line(line.package +
                     L": the installation would stop before any file changes: a property or "
                     L"column value holds U+0001, U+0002 or U+0003 (4121)");
        return 1;
    }
    const NeverRun never = SetsWithoutComponent(session.Handle());
    PrintHeading(console, line, staging, never);

    PathMap paths;
    TxtManager manager(session.Handle());
    LoadSetsTakingPart(manager, data, line.uninstall, never);
    bool complete = true;
    for (const std::wstring& path : StageSets(manager, staging, true, paths)) {
        console.Line(L"cannot read " + path + L": the preview goes on without it");
        complete = false;
    }
    PreviewTarget pass;
    const UINT result = Run(manager, pass);
    const bool wrote = line.out.empty() || WriteOut(FullPathOr(line.out), pass, paths, console);
    const std::set<std::wstring> changedAgain =
        !line.uninstall && result == ERROR_SUCCESS
            ? ChangedAtRepair(session.Handle(), data, staging, never)
            : std::set<std::wstring>();

    const PreviewReport report{console, session.Handle(), paths, pass, changedAgain};
    report.Sets(manager, result);
    report.Diffs();
    console.Line(L"");
    PrintOutcome(console, pass, result, changedAgain.size());
    if (!line.out.empty()) {
        console.Line(wrote ? L"New files written below " + FullPathOr(line.out) + L"."
                           : L"Some new files could not be written below " + line.out + L".");
    }
    if (!complete) console.Line(L"Some files could not be read: the preview is not complete.");
    return result == ERROR_SUCCESS && wrote && complete ? 0 : 1;
}

}  // namespace morvane::tool
