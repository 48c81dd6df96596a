// Stand-in version query: a system of the NT family unless a test chooses the
// older one.
#include <cstring>

#include "standin/Faults.h"
#include "standin/Files.h"
#include "standin/FilesControl.h"

namespace {

DWORD& PlatformId() {
    static DWORD id = VER_PLATFORM_WIN32_NT;
    return id;
}

struct Registration {
    Registration() {
        standin::RegisterReset([] { PlatformId() = VER_PLATFORM_WIN32_NT; });
    }
} registration;

}  // namespace

void standin::SetPlatformId(DWORD platformId) { PlatformId() = platformId; }

BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW lpVersionInformation) {
    if (standin::Enter("GetVersionExW")) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Windows accepts the size of OSVERSIONINFOW and of its extended form.
    if (lpVersionInformation == nullptr ||
        (lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW) &&
         lpVersionInformation->dwOSVersionInfoSize != 284)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    const bool nt = PlatformId() == VER_PLATFORM_WIN32_NT;
    lpVersionInformation->dwMajorVersion = nt ? 6 : 4;
    lpVersionInformation->dwMinorVersion = nt ? 1 : 10;
    lpVersionInformation->dwBuildNumber = nt ? 7601 : 2222;
    lpVersionInformation->dwPlatformId = PlatformId();
    std::memset(lpVersionInformation->szCSDVersion, 0, sizeof lpVersionInformation->szCSDVersion);
    return TRUE;
}
