#include "windows/PackageFiles.h"

#include <windows.h>

#include <map>

#include "filesystem/FileHandle.h"
#include "filesystem/PathUtils.h"
#include "installer/DatabaseView.h"
#include "installer/InstallerServices.h"
#include "installer/MsiHandle.h"
#include "preview/DriveRootMap.h"
#include "textfile/TextFileWriter.h"
#include "windows/CabinetExtractor.h"
#include "windows/ScratchFolder.h"

namespace morvane::tool {
namespace {

std::wstring TargetPath(MSIHANDLE session, const std::wstring& directory) {
    return ReadInstallerText([&](wchar_t* buffer, DWORD* size) {
        return MsiGetTargetPathW(session, directory.c_str(), buffer, size);
    });
}

// "SHORT~1.TXT|Long name.txt" names the file by its long name.
std::wstring LongName(const std::wstring& fileName) {
    const std::size_t bar = fileName.find(L'|');
    return bar == std::wstring::npos ? fileName : fileName.substr(bar + 1);
}

// Writes the stream `name` of the _Streams table to `path`.
bool SaveStream(MSIHANDLE database, const std::wstring& name, const std::wstring& path) {
    MsiHandle view;
    if (MsiDatabaseOpenViewW(database, L"SELECT `Data` FROM `_Streams` WHERE `Name` = ?",
                             view.Put()) != ERROR_SUCCESS) {
        return false;
    }
    const MsiHandle parameter(MsiCreateRecord(1));
    MsiRecordSetStringW(parameter.Get(), 1, name.c_str());
    MsiHandle record;
    if (MsiViewExecute(view.Get(), parameter.Get()) != ERROR_SUCCESS ||
        MsiViewFetch(view.Get(), record.Put()) != ERROR_SUCCESS) {
        return false;
    }
    const FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    bool ok = true;
    char chunk[65536];
    for (;;) {
        DWORD size = sizeof chunk;
        if (MsiRecordReadStream(record.Get(), 1, chunk, &size) != ERROR_SUCCESS) {
            ok = false;
            break;
        }
        if (size == 0) break;
        DWORD written = 0;
        if (!WriteFile(file.Get(), chunk, size, &written, nullptr) || written != size) {
            ok = false;
            break;
        }
    }
    MsiViewClose(view.Get());
    return ok;
}

}  // namespace

std::vector<PackageFile> ReadPackageFiles(MSIHANDLE session) {
    DatabaseView view(session);
    std::map<std::wstring, std::wstring> componentDirectory;
    view.Query(L"Component");
    for (const TableRow& row : view.Rows()) {
        componentDirectory[DatabaseView::FieldOf(row, L"Component")] =
            DatabaseView::FieldOf(row, L"Directory_");
    }
    std::vector<PackageFile> files;
    view.Query(L"File");
    for (const TableRow& row : view.Rows()) {
        const std::wstring directory =
            TargetPath(session, componentDirectory[DatabaseView::FieldOf(row, L"Component_")]);
        PackageFile file;
        file.key = DatabaseView::FieldOf(row, L"File");
        if (!directory.empty()) {
            file.targetPath = directory + LongName(DatabaseView::FieldOf(row, L"FileName"));
        }
        files.push_back(file);
    }
    return files;
}

bool ExtractPackageFiles(MSIHANDLE session, const std::vector<PackageFile>& files,
                         const std::wstring& packagePath, const std::wstring& folder,
                         std::wstring& error) {
    // Cabinet entries are named by the File table's key.
    std::map<std::string, std::wstring> targets;
    for (const PackageFile& file : files) {
        const auto placed = MapBelow(folder, file.targetPath);
        if (file.targetPath.empty() || !placed) {
            error = L"the file " + file.key + L" has no target folder";
            return false;
        }
        if (!CreateFolders(FolderOf(*placed))) {
            error = L"the folder for " + *placed + L" cannot be made";
            return false;
        }
        targets[ToUtf8(file.key)] = *placed;
    }

    DatabaseView view(session);
    view.Query(L"CreateFolder");
    for (const TableRow& row : view.Rows()) {
        const auto placed =
            MapBelow(folder, TargetPath(session, DatabaseView::FieldOf(row, L"Directory_")));
        if (placed) CreateFolders(*placed);
    }

    const MsiHandle database(MsiGetActiveDatabase(session));
    const std::wstring packageFolder = FolderOf(packagePath);
    view.Query(L"Media");
    unsigned count = 0;
    for (const TableRow& row : view.Rows()) {
        const std::wstring& cabinet = DatabaseView::FieldOf(row, L"Cabinet");
        if (cabinet.empty()) continue;
        std::wstring cabinetPath;
        if (cabinet[0] == L'#') {
            cabinetPath = folder + L"\\package-" + std::to_wstring(++count) + L".cab";
            if (!SaveStream(database.Get(), cabinet.substr(1), cabinetPath)) {
                error = L"the embedded cabinet " + cabinet.substr(1) + L" cannot be read";
                return false;
            }
        } else {
            cabinetPath = packageFolder;
            AppendBackslash(cabinetPath);
            cabinetPath += cabinet;
        }
        const bool extracted = ExtractCabinet(cabinetPath, targets);
        if (cabinet[0] == L'#') DeleteFileW(cabinetPath.c_str());
        if (!extracted) {
            error = L"the cabinet " + cabinet + L" cannot be extracted";
            return false;
        }
    }
    return true;
}

}  // namespace morvane::tool
