#include "BenchHost.h"

#include "actions/DeferredActions.h"
#include "backup/Backups.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#ifdef _WIN32
#include "actiondata/ActionDataReader.h"
#include "actions/InstallerObserver.h"
#include "errors/InstallerReporter.h"
#include "filesystem/RedirectionGuard.h"
#include "model/TxtManager.h"
#include "update/DiskTarget.h"
#include "update/UpdatePass.h"
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>
#else
#include <sys/resource.h>

#include "installer/MsiHandle.h"
#include "standin/DriveMap.h"
#include "standin/Faults.h"
#include "standin/MsiControl.h"
#endif

namespace fs = std::filesystem;

namespace morvane::bench {
namespace {
fs::path g_root;
}  // namespace

void RemoveRoot() {
    std::error_code ec;
    if (!g_root.empty()) fs::remove_all(g_root, ec);
}

#ifdef _WIN32

std::wstring PrepareRoot() {
    wchar_t temp[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring root =
        std::wstring(temp) + L"morvane-bench-" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
    g_root = fs::path(root);
    fs::create_directories(g_root);
    return root;
}

fs::path HostPath(const std::wstring& windowsPath) { return fs::path(windowsPath); }

const char* BuildDescription() {
    return "Windows build (i686 mingw-w64), over the running system's kernel32, advapi32 and "
           "registry";
}

bool BuiltWithSanitizers() { return false; }
const char* UpdatePassName() { return "update pass (Run)"; }
const char* RollbackPassName() { return "rollback (Rollback)"; }

std::uint64_t PeakWorkingSetBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.PeakWorkingSetSize;
}

// The deferred driver's steps without an installer session: an install handle
// of 0 makes every report a no-op, so failures show only in the files.
unsigned UpdatePass(const std::wstring& actionData, int& messages) {
    messages = -1;
    const RedirectionGuard guard;
    ActionDataReader data = ActionDataReader::FromText(actionData);
    if (!data.Parse()) return ERROR_SUCCESS;
    TxtManager manager;
    manager.Load(data, LoadMode::Apply);
    DiskTarget disk;
    InstallerObserver noSession(0);
    return morvane::UpdatePass(manager, disk, noSession).Run();
}

void RollbackPass(const std::wstring& actionData, const std::wstring& productCode) {
    (void)actionData;
    const RedirectionGuard guard;
    InstallerReporter noSession(0);
    Rollback(productCode, noSession);
}

#else

std::wstring PrepareRoot() {
    std::string templ = (fs::temp_directory_path() / "morvane-bench-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) {
        std::perror("morvane_bench: mkdtemp");
        std::exit(2);
    }
    g_root = fs::path(templ);
    standin::MapDrive(L'C', templ);
    return L"C:\\";
}

fs::path HostPath(const std::wstring& windowsPath) {
    return fs::path(standin::HostPathOf(windowsPath));
}

const char* BuildDescription() {
    return "native build (Linux g++), stand-in platform over the host file system";
}

bool BuiltWithSanitizers() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

const char* UpdatePassName() { return "update pass (OnMorvaneConfig)"; }

std::uint64_t PeakWorkingSetBytes() {
    struct rusage usage {};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;  // Linux counts KiB
}
const char* RollbackPassName() { return "rollback (OnMorvaneRollback)"; }

namespace {

// Runs one export the way the installer runs a script action, on a new
// session; answers its result and counts the messages it logged.
unsigned RunScriptAction(UINT(__stdcall* action)(MSIHANDLE), const std::wstring& actionData,
                         standin::ScriptActionKind kind, int& messages) {
    // The stand-in logs every platform call; a log of an earlier pass is
    // not this pass's work.
    standin::ClearCallLog();
    const MsiHandle session(standin::CreateSession());
    standin::RunAsScriptAction(session.Get(), actionData, kind);
    const unsigned result = action(session.Get());
    // The log's information, action data and progress lines say what was
    // done; only errors and warnings say something went wrong.
    messages = 0;
    for (const auto& message : standin::MessagesOf(session.Get())) {
        const UINT kind = message.type & 0xFF000000;
        if (kind == INSTALLMESSAGE_ERROR || kind == INSTALLMESSAGE_WARNING) ++messages;
    }
    return result;
}

}  // namespace

unsigned UpdatePass(const std::wstring& actionData, int& messages) {
    return RunScriptAction(OnMorvaneConfig, actionData, standin::ScriptActionKind::Deferred,
                           messages);
}

void RollbackPass(const std::wstring& actionData, const std::wstring& productCode) {
    (void)productCode;
    int messages = 0;
    RunScriptAction(OnMorvaneRollback, actionData, standin::ScriptActionKind::Rollback, messages);
}

#endif

}  // namespace morvane::bench
