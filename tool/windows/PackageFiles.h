// The package's own files, taken out of its cabinets (embedded ones from the
// _Streams table, others from the package's folder) and laid out below a
// folder by the drive root of the paths they get at install time.
#pragma once

#include <string>
#include <vector>

#include "installer/MsiApi.h"

namespace morvane::tool {

// A file of the File table: its key (the name of its cabinet entry) and the
// path it gets at install time.
struct PackageFile {
    std::wstring key;
    std::wstring targetPath;
};

// Every file of the File table with its target path in `session`, which must
// be costed. A file whose component's folder does not resolve has an empty
// target path.
std::vector<PackageFile> ReadPackageFiles(MSIHANDLE session);

// Extracts each of `files` to MapBelow(folder, its target path
// in `session`, which must be costed), and makes the folders of the
// CreateFolder table there too. False, with a reason in `error`, when a
// cabinet cannot be read or a file not placed.
bool ExtractPackageFiles(MSIHANDLE session, const std::vector<PackageFile>& files,
                         const std::wstring& packagePath, const std::wstring& folder,
                         std::wstring& error);

}  // namespace morvane::tool
