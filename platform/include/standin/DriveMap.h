// Where the stand-in file services keep the files of a Windows drive: each
// drive letter maps to a host folder that a test chooses. Only tests and the
// stand-ins include this header.
#pragma once

#include <string>

namespace standin {

// Maps drive `letter` (e.g. L'C') to the existing host folder `hostFolder`.
void MapDrive(wchar_t letter, const std::string& hostFolder);
void UnmapAllDrives();

// The host path of a Windows path ("C:\a\b", "c:/a/b", "\\?\C:\a\b"); empty
// when the path is not absolute or its drive is not mapped. Components are
// converted to UTF-8; letter case is kept as given.
std::string HostPathOf(const std::wstring& windowsPath);

}  // namespace standin
