#include "windows/PreviewCommand.h"

#include <windows.h>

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
#include "windows/PackageFiles.h"
#include "windows/PackageReader.h"
#include "windows/PackageSession.h"
#include "windows/PreviewReport.h"
#include "windows/PreviewStaging.h"
#include "windows/ScratchFolder.h"

namespace morvane::tool {
namespace {

std::wstring FullPathOf(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    full.resize(length);
    return full;
}

// A TxtManager over the data with the sets that take part: at install those
// with ApplyOnInstall, at uninstall those with ApplyOnUninstall. Every
// component counts as installed or removed.
void LoadSets(TxtManager& manager, const ActionDataReader& data, bool uninstall) {
    manager.Load(data, LoadMode::Apply);
    const std::int32_t bit = uninstall ? SetOption::ApplyOnUninstall : SetOption::ApplyOnInstall;
    manager.FileSets.RemoveIf([bit](const FileSet& set) { return (set.Options & bit) == 0; });
}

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

}  // namespace

int RunPreview(const CommandLine& line) {
    const std::wstring package = FullPathOf(line.package);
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
    if (!line.target.empty()) staging.target = FullPathOf(line.target);
    CreateFolders(staging.stage);
    const std::vector<PackageFile> files = ReadPackageFiles(session.Handle());
    for (const PackageFile& file : files) staging.packageFiles.insert(Lower(file.targetPath));
    if (staging.target.empty() && !line.uninstall &&
        !ExtractPackageFiles(session.Handle(), files, package, staging.stage, error)) {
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

    console.Line(L"Preview of " + line.package + L": " +
                 (line.uninstall ? L"removal, every component removed"
                                 : L"installation, every component installed"));
    console.Line(
        L"Files from: " +
        (staging.target.empty()
             ? std::wstring(line.uninstall ? L"this machine" : L"the package and this machine")
             : staging.target + L" (by drive root)"));
    console.Line(L"");

    PathMap paths;
    TxtManager manager(session.Handle());
    LoadSets(manager, data, line.uninstall);
    bool complete = true;
    for (const std::wstring& path : StageSets(manager, staging, true, paths)) {
        console.Line(L"cannot read " + path + L": the preview goes on without it");
        complete = false;
    }
    PreviewTarget pass;
    const UINT result = Run(manager, pass);

    bool wrote = true;
    if (!line.out.empty()) wrote = WriteOut(FullPathOf(line.out), pass, paths, console);

    // A repair runs the install sets again over what the installation left.
    std::set<std::wstring> changedAgain;
    if (!line.uninstall && result == ERROR_SUCCESS) {
        TxtManager again(session.Handle());
        LoadSets(again, data, false);
        PathMap unused;
        StageSets(again, staging, false, unused);
        PreviewTarget repair;
        Run(again, repair);
        for (const auto& [path, change] : repair.Changes()) changedAgain.insert(path);
    }

    const PreviewReport report{console, session.Handle(), paths, pass, changedAgain};
    report.Sets(manager, result);
    report.Diffs();
    console.Line(L"");
    std::size_t created = 0;
    for (const auto& [path, change] : pass.Changes()) created += change.created ? 1 : 0;
    if (result == ERROR_SUCCESS) {
        const std::size_t written = pass.Changes().size();
        console.Line(L"The update succeeds: " + std::to_wstring(written) +
                     (written == 1 ? L" file" : L" files") + L" written (" +
                     std::to_wstring(written - created) + L" changed, " + std::to_wstring(created) +
                     L" created)" +
                     (changedAgain.empty()
                          ? L"."
                          : L"; a repair would change " + std::to_wstring(changedAgain.size()) +
                                L" of them again."));
    } else {
        console.Line(L"The update fails (1603): the installation rolls back.");
    }
    if (pass.FinishedWithoutRollback()) {
        console.Line(L"Rollback is disabled: the backups that are not kept go at once.");
    }
    if (!line.out.empty()) {
        console.Line(wrote ? L"New files written below " + FullPathOf(line.out) + L"."
                           : L"Some new files could not be written below " + line.out + L".");
    }
    if (!complete) console.Line(L"Some files could not be read: the preview is not complete.");
    return result == ERROR_SUCCESS && wrote && complete ? 0 : 1;
}

}  // namespace morvane::tool
