// Directory enumeration over the system's find functions: whether a path
// exists, the files of a directory matching a mask (optionally in its
// subdirectories), and the subdirectories of a directory. On a system that is
// not of the NT family the ANSI find functions are used.
//
// None of these raises or logs: a directory that cannot be searched simply
// contributes nothing. A listing is only ever appended to; each listed path is
// the directory, one backslash and the name the find function returned.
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
bool ListFiles(const std::wstring& directory, const std::wstring& mask,
               std::vector<std::wstring>& listing, int depth);

// Appends to `listing` the subdirectories of `directory` ("." and ".." are not
// subdirectories; names that merely begin with dots are). Directories that
// are reparse points (links, junctions, mount points) are left out, so
// recursion never follows one out of the tree or round a loop. Returns false when
// the directory cannot be searched, otherwise true when the listing is not
// empty afterwards.
bool ListSubdirectories(const std::wstring& directory, std::vector<std::wstring>& listing);

namespace detail {
// Forgets the kept platform family so that the next IsNtPlatform asks the
// system again. For tests only.
void ForgetPlatformFamily();
}  // namespace detail

}  // namespace morvane
