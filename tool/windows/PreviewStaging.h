// Where preview's update pass finds the files: copies of them in the
// preview's own folder, laid out by drive root, made from the package's
// cabinets and from this machine, or from a folder that holds a copy of a
// machine's folders (--target).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "installer/MsiApi.h"
#include "model/TxtManager.h"
#include "preview/GiveBackPreview.h"
#include "preview/PathMap.h"

namespace morvane::tool {

// Where the pass finds the files: copies of them below `stage`, made from
// the package's cabinets (installation without --target) and from the
// machine, or from --target, by drive root.
struct Staging {
    std::wstring stage;
    std::wstring target;  // empty: the machine itself
    bool uninstall = false;
    // The target paths of the package's own files, as PathKey gives them.
    std::set<std::wstring> packageFiles;
};

// Records the install-time paths of the package's own files in `staging`
// and, for an installation without --target, extracts them below the stage
// from the package's cabinets (`package` is the package's path). False, with
// a reason in `error`, when they cannot be read.
bool StagePackageFiles(MSIHANDLE session, const std::wstring& package, Staging& staging,
                       std::wstring& error);

// Points each set of `manager` at its folder's copy below the stage and,
// with `copyFiles`, copies there the files the set names (those the stage
// lacks; at uninstall never the package's own). A set whose folder is no
// absolute path keeps it. `paths` learns each copy's folder. The files and
// folders that could not be copied, as they are named where they were read.
std::vector<std::wstring> StageSets(TxtManager& manager, const Staging& staging, bool copyFiles,
                                    PathMap& paths);

// Gives the stage's copies of the files the removal gives back first what
// the give-back would leave in them (their original or the merge; a created
// file the give-back deletes is deleted), so that the removal's sets run
// over what they would find. A file without a copy is left alone. False,
// each copy named in `failed`, when one could not be written.
bool StageGivenBack(const Staging& staging, const std::vector<GiveBackPreviewed>& given,
                    std::vector<std::wstring>& failed);

// `path` as Windows compares paths: in upper case.
std::wstring PathKey(const std::wstring& path);

}  // namespace morvane::tool
