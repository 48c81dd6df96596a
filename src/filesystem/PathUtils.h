// Path helpers: free functions on path texts with backslash separators. They
// work on the text alone: none touches the disk, resolves "." or "..", changes
// letter case or turns slashes into backslashes, and every comparison is exact.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace morvane {

// "\\?\": the prefix that lifts the length limit of Windows paths.
extern const wchar_t kLongPathPrefix[];
// Paths of this many characters or more get the prefix from ToLongPath. It is
// below MAX_PATH (260) so that a file name still fits behind a directory.
constexpr std::size_t kLongPathThreshold = 248;
// The characters Windows forbids in a file name.
extern const wchar_t kForbiddenFileNameCharacters[];

// The path without surplus backslashes at its ends: every trailing one goes, a
// leading "\\" stays as exactly two (UNC), any other leading ones go. Inner
// backslashes are kept. "\" and "\\" give the empty text.
std::wstring NormalizePath(const std::wstring& path);

// What comes before the last backslash, without it; empty when there is no
// backslash or the text is "\\name". C:\f.txt gives C:.
std::wstring ParentDirectory(const std::wstring& path);

// What follows the last backslash, or when there is none the last '>'; the
// whole text when there is neither.
std::wstring FileNameOf(const std::wstring& path);

// FileNameOf cut at its last dot: a.b.txt gives a.b, .config the empty text.
std::wstring FileStemOf(const std::wstring& path);

// What follows the last dot of the path, empty when there is no dot or a
// backslash follows it. Looks at backslashes only, never at '>'.
std::wstring FileExtensionOf(const std::wstring& path);

// True for a text of two or more characters that starts with two backslashes
// or has a colon second.
bool IsAbsolutePath(const std::wstring& path);

// True for a path that names one place whatever the process's current
// directory and drive: a drive letter, a colon and a separator (C:\x), or two
// backslashes and a name (\\server\share, \\?\C:\x). "C:x" (relative to the
// drive's current directory), "\x" (relative to the current drive) and
// relative or empty paths are not.
bool IsFullyQualifiedPath(const std::wstring& path);

// The path with the long-path prefix when it has kLongPathThreshold characters
// or more, is absolute and has no prefix yet. A UNC path \\server\share\...
// becomes \\?\UNC\server\share\...; device paths (\\.\...) stay as they are.
// Every other path comes back unchanged.
std::wstring ToLongPath(const std::wstring& path);

// The path without the long-path prefix: "\\?\C:\x" gives C:\x and
// "\\?\UNC\srv\share" gives \\srv\share (the final paths of handles and the
// record's long backup paths come in that form); any other path comes back
// unchanged.
std::wstring WithoutLongPathPrefix(const std::wstring& path);

// The folder the full path `full` lies in, as a path of its own: ParentDirectory
// with a drive's root keeping its backslash (C:\f.txt gives C:\); empty when
// it has none (C:\, \\srv, a bare name).
std::wstring FolderOf(const std::wstring& full);

// Appends one backslash to a non-empty text that does not end in one.
void AppendBackslash(std::wstring& path);

// True when `name` is one that Windows keeps for a device (CON, PRN, AUX,
// NUL, COM0 to COM9 and LPT0 to LPT9, also with a superscript 1, 2 or 3 for
// the digit), alone or followed by an extension, ASCII letter case and the
// spaces before the dot aside: opening it opens the device, never a file.
bool IsDeviceName(const std::wstring& name);

// True when none of the characters Windows forbids in a file name occurs in
// `name` and it is no device's name (IsDeviceName); the empty name is valid.
bool IsValidFileName(const std::wstring& name);

// Replaces the content of `pieces` with the pieces of `text` between
// occurrences of `separator` (which must not be empty), empty pieces included.
// An empty text gives no pieces; a text without the separator gives itself.
void SplitText(const std::wstring& separator, const std::wstring& text,
               std::vector<std::wstring>& pieces);

}  // namespace morvane
