#include "windows/PackageSession.h"

#include "installer/MsiApi.h"

namespace morvane::tool {

bool PackageSession::Open(const std::wstring& path, const PropertySettings& properties,
                          std::wstring& error) {
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        error = L"there is no such file";
        return false;
    }
    MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    UINT result = MsiOpenDatabaseW(path.c_str(), MSIDBOPEN_READONLY, database_.Put());
    if (result != ERROR_SUCCESS) {
        error = L"it cannot be opened as an installation database (error " +
                std::to_wstring(result) + L")";
        return false;
    }
    // "#handle" opens the session on the database already open, read-only,
    // so that nothing can change the package.
    const std::wstring reference = L"#" + std::to_wstring(database_.Get());
    result = MsiOpenPackageExW(reference.c_str(), MSIOPENPACKAGEFLAGS_IGNOREMACHINESTATE,
                               session_.Put());
    if (result != ERROR_SUCCESS) {
        error =
            L"no installer session can be opened on it (error " + std::to_wstring(result) + L")";
        return false;
    }
    for (const auto& [name, value] : properties) {
        result = MsiSetPropertyW(session_.Get(), name.c_str(), value.c_str());
        if (result != ERROR_SUCCESS) {
            error = L"the property " + name + L" cannot be set (error " + std::to_wstring(result) +
                    L")";
            return false;
        }
    }
    for (const wchar_t* action : {L"CostInitialize", L"FileCost", L"CostFinalize"}) {
        result = MsiDoActionW(session_.Get(), action);
        if (result != ERROR_SUCCESS) {
            error = std::wstring(L"the installer's ") + action + L" failed on it (error " +
                    std::to_wstring(result) + L")";
            return false;
        }
    }
    return true;
}

}  // namespace morvane::tool
