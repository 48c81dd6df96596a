// Where the stand-in file services keep the files of a Windows drive: each
// drive letter maps to a host folder that a test chooses. Only tests and the
// stand-ins include this header.
#pragma once

#include <string>

namespace standin {

// Maps drive `letter` (e.g. L'C') to the existing host folder `hostFolder`.
void MapDrive(wchar_t letter, const std::string& hostFolder);
void UnmapAllDrives();

// The process's current directory, a drive path such as "C:\\run" (empty: none,
// the initial state, to which every test returns). Relative paths ("a.txt")
// are then taken relative to it and rooted ones ("\\a.txt") relative to its
// drive, as Windows takes them; without one they lead nowhere.
void SetCurrentDirectory(const std::wstring& windowsPath);

// `windowsPath` made drive-qualified against the current directory when it is
// relative or rooted on the current drive; every other path as given.
std::wstring AgainstCurrentDirectory(const std::wstring& windowsPath);

// The host path of a Windows path ("C:\a\b", "c:/a/b", "\\?\C:\a\b", "C:a"
// relative to the drive's root, and relative or rooted paths against the
// current directory); empty when the path has no drive letter, no current
// directory gives it one, or its drive is not mapped. Like Windows, the path is resolved first:
// without the
// \\?\ prefix forward slashes separate too, "." and ".." components are
// resolved and trailing dots and spaces of the last component are dropped.
// Components that exist on the host are matched without regard to letter case,
// as Windows does; the first one that does not exist and everything after it
// keep the case given. Components are converted to UTF-8.
std::string HostPathOf(const std::wstring& windowsPath);

// The Windows path ("C:\\dir\\name", "C:\\" for a root) of a host path that
// lies in a mapped drive's folder, links in the drive folders resolved as the
// host resolves them; names as the host spells them. Empty when the path lies
// on no mapped drive.
std::wstring WindowsPathOfHost(const std::string& hostPath);

// True when the host path is the root folder of a mapped drive.
bool IsDriveRoot(const std::string& hostPath);

// Windows' case-insensitive comparison of names: both folded to upper case
// unit by unit (ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic).
bool NamesEqual(const std::wstring& a, const std::wstring& b);
wchar_t UpperUnit(wchar_t unit);

// The 8.3 alias the stand-in gives a name: empty for a name that is a valid
// 8.3 name itself. Windows finds a name in a folder by its alias too, and
// matches a mask against it, so "*.txt" finds "notes.txtx" (alias
// NOTE~XYZ.TXT).
std::wstring ShortNameOf(const std::wstring& name);

// Host names (UTF-8 bytes) and Windows names (UTF-16 units) in both directions.
// A host name that is not valid UTF-8 takes each stray byte as one Latin-1 unit.
std::wstring WideFromHost(const std::string& hostName);
std::string HostFromWide(const std::wstring& name);

}  // namespace standin
