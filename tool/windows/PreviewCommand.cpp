#include "windows/PreviewCommand.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <set>

#include "FileSet.h"
#include "TxtManager.h"
#include "UpdatePass.h"
#include "actiondata/ActionDataReader.h"
#include "actions/ImmediateActions.h"
#include "errors/ErrorReport.h"
#include "filesystem/DirectoryEnumeration.h"
#include "filesystem/PathUtils.h"
#include "installer/DatabaseView.h"
#include "preview/DriveRootMap.h"
#include "preview/PathMap.h"
#include "preview/PreviewTarget.h"
#include "preview/UnifiedDiff.h"
#include "windows/Console.h"
#include "windows/PackageFiles.h"
#include "windows/PackageReader.h"
#include "windows/PackageSession.h"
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

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

std::wstring FolderOf(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? path : path.substr(0, slash);
}

std::wstring EncodingName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Ansi:
            return L"ANSI";
        case TextEncoding::Utf8Bom:
            return L"UTF-8 with byte-order mark";
        case TextEncoding::Utf8:
            return L"UTF-8";
        case TextEncoding::Utf16LeBom:
            return L"UTF-16 LE with byte-order mark";
        case TextEncoding::Utf16Le:
            return L"UTF-16 LE";
        case TextEncoding::Utf16BeBom:
            return L"UTF-16 BE with byte-order mark";
        case TextEncoding::Utf16Be:
            return L"UTF-16 BE";
    }
    return L"encoding " + std::to_wstring(static_cast<int>(encoding));
}

bool HasWildcard(const std::wstring& name) {
    return name.find_first_of(L"*?") != std::wstring::npos;
}

// Where the pass finds the files: copies of them below `stage`, made from
// the package's cabinets (installation without --target) and from the
// machine, or from --target, by drive root.
struct Staging {
    std::wstring stage;
    std::wstring target;  // empty: the machine itself
    bool uninstall = false;
    // Lower-cased target paths of the package's own files.
    std::set<std::wstring> packageFiles;
};

// The folder a set's files are copied from.
std::optional<std::wstring> SourceFolder(const Staging& staging, const std::wstring& folder) {
    if (staging.target.empty()) return folder;
    return MapBelow(staging.target, folder);
}

// Copies `source` to `copy` unless the copy exists already. At uninstall the
// package's own files are gone before the sets run, so they are left out.
void CopyIntoStage(const Staging& staging, const std::wstring& original, const std::wstring& source,
                   const std::wstring& copy) {
    if (staging.uninstall && staging.packageFiles.count(Lower(original)) != 0) return;
    if (GetFileAttributesW(copy.c_str()) != INVALID_FILE_ATTRIBUTES) return;
    CreateFolders(FolderOf(copy));
    CopyFileW(source.c_str(), copy.c_str(), TRUE);
}

// Points each set at its folder's copy below the stage, copying there the
// files the set names, and records the mapping for what is printed.
void StageSets(TxtManager& manager, const Staging& staging, bool copyFiles, PathMap& paths) {
    for (FileSet& set : manager.FileSets) {
        const std::wstring original = set.Directory;
        const auto copy = MapBelow(staging.stage, original);
        const auto source = SourceFolder(staging, original);
        if (!copy || !source) continue;  // not an absolute path: the pass says so
        set.Directory = *copy;
        paths.Add(*copy, original);
        if (!copyFiles) continue;
        if (IsFolder(*source)) CreateFolders(*copy);
        const auto copyOf = [&](const std::wstring& path) {
            return *copy + path.substr(std::min(path.size(), source->size()));
        };
        const auto originalOf = [&](const std::wstring& path) {
            return original + path.substr(std::min(path.size(), source->size()));
        };
        std::wstring sourceFolder = *source;
        while (!sourceFolder.empty() && sourceFolder.back() == L'\\') sourceFolder.pop_back();
        if (set.CreatesMissingFile()) {
            std::wstring one = *source;
            AppendBackslash(one);
            one += set.FileName;
            if (GetFileAttributesW(one.c_str()) != INVALID_FILE_ATTRIBUTES) {
                CopyIntoStage(staging, originalOf(one), one, copyOf(one));
            }
            continue;
        }
        std::vector<std::wstring> listing;
        const int depth = (set.Options & SetOption::Recursive) != 0 ? kRecursiveDepth : 0;
        ListFiles(sourceFolder, set.FileName, listing, depth);
        for (const std::wstring& path : listing) {
            CopyIntoStage(staging, originalOf(path), path, copyOf(path));
        }
    }
}

// A TxtManager over the data with the sets that take part: at install those
// with ApplyOnInstall, at uninstall those with ApplyOnUninstall. Every
// component counts as installed or removed.
void LoadSets(TxtManager& manager, const ActionDataReader& data, bool uninstall) {
    manager.Load(data, LoadMode::Apply);
    const std::int32_t bit = uninstall ? SetOption::ApplyOnUninstall : SetOption::ApplyOnInstall;
    manager.FileSets.RemoveIf([bit](const FileSet& set) { return (set.Options & bit) == 0; });
}

// The text the installation logs for a failure: the package's Error row
// formatted with the failure's texts, or the bare number without one.
std::wstring FailureText(MSIHANDLE session, const Exception& failure) {
    if (failure.ErrorNumber == 0) return failure.Message;
    std::wstring message;
    {
        DatabaseView view(session);
        message = view.ErrorMessage(failure.ErrorNumber);
    }
    std::wstring text;
    if (message.empty() || !FormatErrorText(session, message, failure.Arguments, text)) {
        return L"(no Error row: the log shows only the number)";
    }
    return text;
}

std::wstring FailureArgument(const Exception& failure) {
    const std::vector<std::wstring> texts = ArgumentTexts(failure.Arguments);
    return texts.empty() ? std::wstring() : texts[0];
}

std::wstring SetDescription(const FileSet& set, const PathMap& paths) {
    std::wstring text = L"Set " + set.Key + L": " + set.FileName;
    if (!set.ExcludedFileName.empty()) text += L" except " + set.ExcludedFileName;
    text += set.Directory.empty() ? std::wstring(L" in no folder (its Directory has no value)")
                                  : L" in " + paths.Shown(set.Directory);
    if ((set.Options & SetOption::Recursive) != 0) text += L" and its subfolders";
    if (set.CreatesMissingFile()) text += L" (created when missing)";
    if ((set.Options & SetOption::StopOnError) != 0) text += L"; StopOnError";
    return text;
}

struct Report {
    const Console& console;
    MSIHANDLE session;
    const PathMap& paths;
    const PreviewTarget& pass;
    const std::set<std::wstring>& changedAgain;  // copies' paths

    const Exception* FailureOf(const std::wstring& path) const {
        for (const Exception& failure : pass.Failures()) {
            if (FailureArgument(failure) == path) return &failure;
        }
        return nullptr;
    }

    void Sets(const TxtManager& manager, UINT result) const {
        bool stopped = false;
        std::vector<std::wstring> notReached;
        for (const FileSet& set : manager.FileSets) {
            const std::wstring& key = set.Key;
            if (stopped) {
                notReached.push_back(key);
                continue;
            }
            console.Line(SetDescription(set, paths));
            bool failedHere = false;
            for (const FileEntry& entry : set.Files) failedHere = File(entry) || failedHere;
            for (const Exception& failure : pass.Failures()) {
                if (FailureArgument(failure) == key) {
                    console.Line(L"  failed     " + std::to_wstring(failure.ErrorNumber) + L": " +
                                 paths.Shown(FailureText(session, failure)));
                    failedHere = true;
                }
            }
            if (set.Files.empty() && !set.Directory.empty()) {
                const bool named = !HasWildcard(set.FileName) && !set.FileName.empty();
                std::wstring path = set.Directory;
                AppendBackslash(path);
                console.Line(named ? L"  absent     " + paths.Shown(path + set.FileName)
                                   : L"  no file matches");
            }
            if (failedHere && (set.Options & SetOption::StopOnError) == 0) {
                console.Line(
                    L"  without StopOnError the failed file stays as it was and the "
                    L"installation goes on");
            } else if (failedHere && result != ERROR_SUCCESS) {
                stopped = true;
                console.Line(
                    L"  StopOnError: this failure fails the installation, which rolls back");
            }
        }
        if (!notReached.empty()) {
            std::wstring names;
            for (const std::wstring& name : notReached) names += L" " + name;
            console.Line(L"Not reached, since the update stops there:" + names);
        }
    }

    // One line for a file of a set; true when it failed.
    bool File(const FileEntry& entry) const {
        const std::wstring shown = paths.Shown(entry.Path);
        if (const Exception* failure = FailureOf(entry.Path)) {
            console.Line(L"  failed     " + shown + L": " + std::to_wstring(failure->ErrorNumber) +
                         L": " + paths.Shown(FailureText(session, *failure)));
            return true;
        }
        const auto change = pass.Changes().find(entry.Path);
        if (change != pass.Changes().end()) {
            console.Line(
                std::wstring(change->second.created ? L"  created    " : L"  changed    ") + shown +
                L" (" + EncodingName(change->second.encoding) + L")");
        } else if (GetFileAttributesW(entry.Path.c_str()) == INVALID_FILE_ATTRIBUTES) {
            console.Line(L"  absent     " + shown);
        } else {
            console.Line(L"  unchanged  " + shown);
        }
        return false;
    }

    void Diffs() const {
        for (const auto& [path, change] : pass.Changes()) {
            const std::wstring shown = paths.Shown(path);
            console.Line(L"");
            std::wstring heading = shown + L" (" + EncodingName(change.encoding) + L")" +
                                   (change.created ? L", created" : L", changed");
            if (changedAgain.count(path) != 0)
                heading += L": a repair would change this file again";
            console.Line(heading);
            console.Write(UnifiedDiff(change.before, change.after,
                                      change.created ? L"/dev/null" : shown, shown));
        }
    }
};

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
    data.Parse();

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
    StageSets(manager, staging, true, paths);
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

    const Report report{console, session.Handle(), paths, pass, changedAgain};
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
    return result == ERROR_SUCCESS && wrote ? 0 : 1;
}

}  // namespace morvane::tool
