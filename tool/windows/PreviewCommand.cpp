#include "windows/PreviewCommand.h"

#include <windows.h>

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "actiondata/ActionDataReader.h"
#include "filesystem/PathUtils.h"
#include "model/FileSet.h"
#include "model/TxtManager.h"
#include "preview/DriveRootMap.h"
#include "lint/Finding.h"
#include "lint/SizeChecks.h"
#include "preview/GiveBackPreview.h"
#include "preview/PackageRunFacts.h"
#include "preview/PathMap.h"
#include "preview/PreviewTarget.h"
#include "update/UpdatePass.h"
#include "windows/Console.h"
#include "windows/PackageActionData.h"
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

// The sets that take part, in the order they run (the order of their Key,
// which the manager keeps), before what each of them does.
void PrintRunOrder(const Console& console, const TxtManager& manager, bool uninstall) {
    std::wstring keys;
    for (const FileSet& set : manager.FileSets) keys += (keys.empty() ? L"" : L", ") + set.Key;
    const std::wstring phase = uninstall ? L"The removal" : L"The installation";
    console.Line(keys.empty() ? phase + L" runs no set."
                              : phase + L" runs the sets in this order: " + keys);
    console.Line(L"");
}

// The files that the install sets would change once more when they run again
// (a repair) over what the installation left.
std::set<std::wstring> ChangedAtRepair(const ActionDataReader& data, const Staging& staging,
                                       const NeverRun& never) {
    TxtManager again;
    LoadSetsTakingPart(again, data, false, never);
    PathMap unused;
    StageSets(again, staging, false, unused);
    PreviewTarget repair;
    UpdatePass(again, repair, repair).Run();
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

// The files the install sets would change once more at a repair, when the
// installation succeeds: none to show at removal or after a failure.
std::set<std::wstring> ChangedAgainAfter(UINT result, const ActionDataReader& data,
                                         const Staging& staging, const NeverRun& never,
                                         bool uninstall) {
    if (uninstall || result != ERROR_SUCCESS) return {};
    return ChangedAtRepair(data, staging, never);
}

void PrintEnding(const Console& console, const CommandLine& line, bool wrote, bool complete) {
    if (!line.out.empty()) {
        console.Line(wrote ? L"New files written below " + FullPathOr(line.out) + L"."
                           : L"Some new files could not be written below " + line.out + L".");
    }
    if (!complete) console.Line(L"Some files could not be read: the preview is not complete.");
}

// The stage for `line`'s run below the scratch folder `scratch`.
Staging StagingFor(const CommandLine& line, const std::wstring& scratch) {
    Staging staging;
    staging.stage = scratch + L"\\files";
    staging.uninstall = line.uninstall;
    if (!line.target.empty()) staging.target = FullPathOr(line.target);
    return staging;
}

// Copies the files of `manager`'s sets into the stage and points the sets at
// the copies. False, each file named on `console`, when some could not be
// read: the preview goes on without them.
bool StageFilesOfSets(TxtManager& manager, const Staging& staging, PathMap& paths,
                      const Console& console) {
    bool complete = true;
    for (const std::wstring& path : StageSets(manager, staging, true, paths)) {
        console.Line(L"cannot read " + path + L": the preview goes on without it");
        complete = false;
    }
    return complete;
}

// What the removal gives back first: nothing at an installation.
struct GiveBackShown {
    std::vector<GiveBackPreviewed> files;
    bool whole = true;
};

GiveBackShown PreviewGivingBack(TxtManager& givingBack, const ActionDataReader& data,
                                const Staging& staging, const NeverRun& never) {
    GiveBackShown shown;
    if (!staging.uninstall) return shown;
    LoadSetsGivingBack(givingBack, data, never);
    shown.files = PreviewGiveBacks(givingBack, staging.target, shown.whole);
    return shown;
}

// The stage's copies get what the give-back leaves; false, each named on
// `console`, when one could not be written.
bool StageGiveBackResults(const Staging& staging, const GiveBackShown& given,
                          const Console& console) {
    std::vector<std::wstring> failed;
    if (StageGivenBack(staging, given.files, failed)) return true;
    for (const std::wstring& copy : failed) {
        console.Line(L"cannot write " + copy + L": the removal's sets see the file as it is");
    }
    return false;
}

bool AnyFailed(const GiveBackShown& given) {
    for (const GiveBackPreviewed& file : given.files) {
        if (file.failure) return true;
    }
    return false;
}

// A file that fails in a set with StopOnError fails the removal before the
// other sets run; so does a store that cannot be read whole.
bool GiveBackFailsRemoval(const TxtManager& givingBack, const GiveBackShown& given) {
    for (const FileSet& set : givingBack.FileSets) {
        if ((set.Options & SetOption::StopOnError) == 0) continue;
        if (!given.whole) return true;
        for (const GiveBackPreviewed& file : given.files) {
            if (file.failure && file.setKey == set.Key) return true;
        }
    }
    return false;
}

// Lint's warnings of the package's own files that are larger than their
// sets' rules can take (M320, M321), from what the pass dealt with.
void PrintSizeWarnings(const Console& console, const CommandLine& line, const TxtManager& manager,
                       const PreviewTarget& pass, const PathMap& paths, const Staging& staging) {
    PackageFacts facts;
    for (const FileSet& set : manager.FileSets) {
        SetFacts row;
        row.key = set.Key;
        facts.sets.push_back(row);
    }
    facts.packageRuns = PackageRunFacts(manager, pass, paths, [&](const std::wstring& path) {
        return staging.packageFiles.count(PathKey(path)) != 0;
    });
    for (const Finding& finding : CheckFileSizes(facts)) {
        console.Line(FormatFinding(line.package, finding, false));
    }
}

// Runs the update over the staged files of the package open in `session` and
// shows what it did. The exit code: 0 when the update succeeds and every file
// was read (and written out), else 1.
int PreviewUpdate(const Console& console, const CommandLine& line, MSIHANDLE session,
                  const Staging& staging) {
    const std::optional<ActionDataReader> data = ReadPackageActionData(session);
    if (!data) {
        // A value holds a separator of the action data (4121): the
        // installation stops before any file.
        console.Line(line.package +
                     L": the installation would stop before any file changes: a property or "
                     L"column value holds U+0001, U+0002 or U+0003 (4121)");
        return 1;
    }
    const NeverRun never = SetsWithoutComponent(session);
    PrintHeading(console, line, staging, never);

    PathMap paths;
    TxtManager manager;
    LoadSetsTakingPart(manager, *data, line.uninstall, never);
    // The removal gives the files back before any other set runs.
    TxtManager givingBack;
    const GiveBackShown given = PreviewGivingBack(givingBack, *data, staging, never);
    PreviewTarget pass;
    const std::set<std::wstring> none;
    const PreviewReport report{console, session, paths, pass, none};
    report.GiveBacks(givingBack, given.files, given.whole);
    if (GiveBackFailsRemoval(givingBack, given)) {
        console.Line(
            L"The give-back fails in a set with StopOnError: the removal fails (1603) "
            L"before any other set runs, and rolls back.");
        return 1;
    }
    PrintRunOrder(console, manager, line.uninstall);
    bool complete = StageFilesOfSets(manager, staging, paths, console);
    complete = StageGiveBackResults(staging, given, console) && complete;
    complete = complete && given.whole && !AnyFailed(given);
    const UINT result = UpdatePass(manager, pass, pass).Run();
    const bool wrote = line.out.empty() || WriteOut(FullPathOr(line.out), pass, paths, console);
    const std::set<std::wstring> changedAgain =
        ChangedAgainAfter(result, *data, staging, never, line.uninstall);

    const PreviewReport passReport{console, session, paths, pass, changedAgain};
    passReport.Sets(manager, result);
    PrintSizeWarnings(console, line, manager, pass, paths, staging);
    passReport.Diffs();
    console.Line(L"");
    PrintOutcome(console, pass, result, changedAgain.size());
    PrintEnding(console, line, wrote, complete);
    return result == ERROR_SUCCESS && wrote && complete ? 0 : 1;
}

}  // namespace

int RunPreview(const CommandLine& line) {
    const std::wstring package = FullPathOr(line.package);
    PackageSession session;
    std::wstring error;
    if (!session.Open(package, line.properties, error)) {
        const SecretMask none;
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
    Staging staging = StagingFor(line, scratch.Path());
    if (!StagePackageFiles(session.Handle(), package, staging, error)) {
        console.Line(line.package + L": the package's files cannot be read: " + error);
        return 2;
    }
    return PreviewUpdate(console, line, session.Handle(), staging);
}

}  // namespace morvane::tool
