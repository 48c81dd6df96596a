// A helper of the end-to-end tests: holds a file open with no sharing from a
// process of its own, as another program that has the file open would.
//
//   e2e_hold_open.exe start FILE RELEASE   starts a holder of FILE and returns
//                                          once the holder has it open (0), or
//                                          fails (1) when it could not open it
//   (the holder)      hold FILE RELEASE N  keeps FILE open until the file
//                                          RELEASE exists (at most two
//                                          minutes), N being the handle of
//                                          the event it sets once FILE is open
//
// An installation's deferred action runs "start", so that the file is held
// from then on while the installation goes on; the test creates RELEASE
// afterwards.
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>

namespace {

constexpr DWORD kPollMilliseconds = 100;
constexpr DWORD kLongestHoldMilliseconds = 120000;
constexpr DWORD kLongestStartMilliseconds = 30000;

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

int Start(const std::wstring& self, const std::wstring& file, const std::wstring& release) {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const HANDLE ready = CreateEventW(&inheritable, TRUE, FALSE, nullptr);
    if (ready == nullptr) return 1;
    std::wstring commandLine = Quoted(self) + L" hold " + Quoted(file) + L" " + Quoted(release) +
                               L" " + std::to_wstring(reinterpret_cast<UINT_PTR>(ready));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(self.c_str(), &commandLine[0], nullptr, nullptr, TRUE, DETACHED_PROCESS,
                        nullptr, nullptr, &startup, &process)) {
        CloseHandle(ready);
        return 1;
    }
    const HANDLE waited[] = {ready, process.hProcess};
    const DWORD woke = WaitForMultipleObjects(2, waited, FALSE, kLongestStartMilliseconds);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(ready);
    return woke == WAIT_OBJECT_0 ? 0 : 1;
}

int Hold(const std::wstring& file, const std::wstring& release, HANDLE ready) {
    const HANDLE held =
        CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE) return 1;
    SetEvent(ready);
    CloseHandle(ready);
    for (DWORD waited = 0; waited < kLongestHoldMilliseconds; waited += kPollMilliseconds) {
        if (GetFileAttributesW(release.c_str()) != INVALID_FILE_ATTRIBUTES) break;
        Sleep(kPollMilliseconds);
    }
    CloseHandle(held);
    return 0;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) return 2;
    int result = 2;
    const std::wstring mode = count > 1 ? arguments[1] : L"";
    if (mode == L"start" && count == 4) {
        wchar_t self[MAX_PATH] = {};
        if (GetModuleFileNameW(nullptr, self, MAX_PATH) != 0) {
            result = Start(self, arguments[2], arguments[3]);
        }
    } else if (mode == L"hold" && count == 5) {
        const auto ready = reinterpret_cast<HANDLE>(
            static_cast<UINT_PTR>(std::wcstoull(arguments[4], nullptr, 10)));
        result = Hold(arguments[2], arguments[3], ready);
    }
    LocalFree(arguments);
    return result;
}
