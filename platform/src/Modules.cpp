// Stand-in module services and WOW64 redirection: kernel32.dll is the one
// module known, and redirection is a per-thread flag.
#include "standin/Modules.h"

#include "standin/Faults.h"
#include "standin/ModulesControl.h"

#include <atomic>
#include <cstring>
#include <cwctype>
#include <string>

namespace standin {
namespace {

// Process-wide and trivially destructible, so the module's exit processing can
// still release a reference after every other static is gone.
struct Kernel32 {
    int unused;
};
Kernel32 kernel32Module;
std::atomic<int> kernel32References{0};
std::atomic<int> loadLibraryCalls{0};
std::atomic<bool> wow64FunctionsPresent{true};

thread_local bool redirectionOff = false;

// The two old values Wow64DisableWow64FsRedirection hands out.
char wasOn;
char wasOff;

HMODULE Kernel32Handle() { return reinterpret_cast<HMODULE>(&kernel32Module); }

std::wstring Lower(const std::wstring& text) {
    std::wstring out = text;
    for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(c));
    return out;
}

bool IsKernel32Name(const std::wstring& name) {
    const std::wstring lower = Lower(name);
    return lower == L"kernel32.dll" || lower == L"kernel32";
}

template <typename Function>
FARPROC AsFarProc(Function function) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Length of `folder` ("\windows\system32", lower case) at position 2 of
// `lowerPath` when it stands there as whole path components; 0 otherwise.
std::size_t FolderAt(const std::wstring& lowerPath, const std::wstring& folder) {
    if (lowerPath.size() < 2 + folder.size()) return 0;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        const wchar_t c = lowerPath[2 + i];
        if (folder[i] == L'\\' ? !IsSeparator(c) : c != folder[i]) return 0;
    }
    const std::size_t end = 2 + folder.size();
    return (end == lowerPath.size() || IsSeparator(lowerPath[end])) ? folder.size() : 0;
}

struct ResetModules {
    ResetModules() {
        RegisterReset([] {
            loadLibraryCalls = 0;
            wow64FunctionsPresent = true;
            redirectionOff = false;
        });
    }
} resetModules;

}  // namespace

bool RedirectionOn() { return !redirectionOff; }
void SetWow64FunctionsPresent(bool present) { wow64FunctionsPresent = present; }
int LoadLibraryCalls() { return loadLibraryCalls; }
int Kernel32References() { return kernel32References; }

std::wstring RedirectedPath(const std::wstring& path) {
    // A long-path prefix is kept in front of whatever the rest becomes.
    const std::size_t prefix = path.compare(0, 4, L"\\\\?\\") == 0 ? 4 : 0;
    const std::wstring rest = path.substr(prefix);
    if (redirectionOff || rest.size() < 2 || rest[1] != L':') return path;
    const std::wstring lower = Lower(rest);
    const std::wstring drive = path.substr(0, prefix + 2);
    if (const std::size_t n = FolderAt(lower, L"\\windows\\sysnative")) {
        return drive + L"\\Windows\\System32" + rest.substr(2 + n);
    }
    const std::size_t n = FolderAt(lower, L"\\windows\\system32");
    if (n == 0) return path;
    for (const wchar_t* exempt :
         {L"\\windows\\system32\\catroot", L"\\windows\\system32\\catroot2",
          L"\\windows\\system32\\drivers\\etc", L"\\windows\\system32\\logfiles",
          L"\\windows\\system32\\spool"}) {
        if (FolderAt(lower, exempt) != 0) return path;
    }
    return drive + L"\\Windows\\SysWOW64" + rest.substr(2 + n);
}

}  // namespace standin

using namespace standin;

HMODULE WINAPI LoadLibraryW(LPCWSTR fileName) {
    const std::wstring name = fileName != nullptr ? fileName : L"";
    ++loadLibraryCalls;
    if (Enter("LoadLibraryW", name)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (!IsKernel32Name(name)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ++kernel32References;
    return Kernel32Handle();
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName) {
    const std::string name = procName != nullptr ? procName : "";
    if (Enter("GetProcAddress", std::wstring(name.begin(), name.end())) ||
        module != Kernel32Handle() || kernel32References <= 0) {
        SetLastError(module != Kernel32Handle() ? ERROR_INVALID_HANDLE : ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    if (wow64FunctionsPresent) {
        if (name == "Wow64DisableWow64FsRedirection") {
            return AsFarProc(&Wow64DisableWow64FsRedirection);
        }
        if (name == "Wow64RevertWow64FsRedirection") {
            return AsFarProc(&Wow64RevertWow64FsRedirection);
        }
    }
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

BOOL WINAPI FreeLibrary(HMODULE module) {
    if (Enter("FreeLibrary")) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (module != Kernel32Handle() || kernel32References <= 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    --kernel32References;
    return TRUE;
}

BOOL WINAPI Wow64DisableWow64FsRedirection(PVOID* oldValue) {
    if (Enter("Wow64DisableWow64FsRedirection") || oldValue == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *oldValue = redirectionOff ? &wasOff : &wasOn;
    redirectionOff = true;
    return TRUE;
}

BOOL WINAPI Wow64RevertWow64FsRedirection(PVOID oldValue) {
    if (Enter("Wow64RevertWow64FsRedirection") || (oldValue != &wasOn && oldValue != &wasOff)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    redirectionOff = oldValue == &wasOff;
    return TRUE;
}
