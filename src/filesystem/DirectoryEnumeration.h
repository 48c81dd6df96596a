// Directory enumeration over the system's find functions: whether a path
// exists, the files of a directory matching a mask (optionally in its
// subdirectories), and the subdirectories of a directory. On a system that is
// not of the NT family the ANSI find functions are used.
//
// None of these raises or logs. A directory that is not there, or a mask that
// matches nothing, contributes nothing; a search that fails otherwise (no
// access, a failing device) is told to the caller, who must not take what it
// did not list for a folder without such files. A listing is only ever
// appended to; each listed path is the directory, one backslash and the name
// the find function returned.
#pragma once

#include <string>
#include <vector>

namespace morvane {

// True on a system of the NT family. The first successful version query is
// kept for the life of the process; a failed one makes this call answer false
// and the next call ask again.
bool IsNtPlatform();

// True when the find functions find `path` (a file, a directory, or with
// wildcards anything matching). Empty paths and relative paths (no leading
// backslash and no colon) are false without asking the system.
bool PathExists(const std::wstring& path);

// Appends to `listing` the files (never directories) of `directory` whose
// names match `mask`, then, when `depth` is at least 1, those of each
// subdirectory in turn with depth - 1: depth first, each directory's own
// files in the order the system returns them. Subdirectories are always found
// with "*", so the mask does not decide which directories are entered; those
// that are reparse points are never entered. Files are listed whatever they
// are: whether one is a link is for the caller to check before using it.
// Returns false without touching the listing for an empty directory or mask
// or a negative depth; otherwise true when the listing is not empty afterwards.
// Each search that failed for another reason than finding nothing (the mask
// in a folder, or the subfolders of a folder) appends its pattern (folder,
// backslash, mask or "*") to `unlisted` when it is given; what it would have
// found is missing from the listing.
bool ListFiles(const std::wstring& directory, const std::wstring& mask,
               std::vector<std::wstring>& listing, int depth,
               std::vector<std::wstring>* unlisted = nullptr);

// Appends to `listing` the subdirectories of `directory` ("." and ".." are not
// subdirectories; names that merely begin with dots are). Directories that
// are reparse points (links, junctions, mount points) are left out, so
// recursion never follows one out of the tree or round a loop. Returns false when
// the directory cannot be searched, otherwise true when the listing is not
// empty afterwards. A search that failed for another reason than the folder
// not being there appends its pattern to `unlisted` when it is given.
bool ListSubdirectories(const std::wstring& directory, std::vector<std::wstring>& listing,
                        std::vector<std::wstring>* unlisted = nullptr);

namespace detail {
// Forgets the kept platform family so that the next IsNtPlatform asks the
// system again. For tests only.
void ForgetPlatformFamily();
}  // namespace detail

}  // namespace morvane
