#include "BenchHost.h"

#include "actions/DeferredActions.h"
#include "backup/BackupStore.h"
#include "backup/Backups.h"
#include "backup/GiveBackStore.h"

#include "actiondata/ActionDataReader.h"
#include "actions/InstallerObserver.h"
#include "filesystem/RedirectionGuard.h"
#include "hashing/SharedProvider.h"
#include "model/ContentRule.h"
#include "model/ReplaceRule.h"
#include "model/TxtManager.h"
#include "update/DiskTarget.h"
#include "update/UpdatePass.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#ifdef _WIN32
#include "report/InstallerReporter.h"
#include "giveback/GiveBack.h"
#include <windows.h>
#include <msi.h>
#include <msiquery.h>
#include <wtypes.h>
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
// Empty until PrepareRoot has run, which RemoveRoot takes as nothing to delete.
fs::path g_root;

// The deferred driver's steps without an installer session: an install handle
// of 0 makes every report a no-op, so failures show only in the files. The
// replaces each engine of the matcher made go in `engines`, when given.
unsigned RunPassInProcess(const std::wstring& actionData, EngineCounts* engines) {
    // Declared first and so destroyed last: redirection stays as the guard sets it until the
    // objects below are gone.
    const RedirectionGuard guard;
    ActionDataReader data = ActionDataReader::FromText(actionData);
    // Text that does not parse ends the pass as a success with no work done, and `engines` keeps
    // the counts it came with.
    if (!data.Parse()) return ERROR_SUCCESS;
    TxtManager manager;
    manager.Load(data, LoadMode::Apply);
    // As the update action holds them, the product's record, the give-back
    // store's key and the hash provider are opened once for the pass.
    ProductRecord record(manager.ProductCode);
    GiveBackStore store(manager.ProductCode);
    const SharedSha256Provider hashing;
    // Built from the record and the store, so it is declared after both and is destroyed before
    // them.
    DiskTarget disk(record, store);
    InstallerObserver noSession(0);
    // The qualification is needed: inside morvane::bench the plain name finds the benchmark's own
    // UpdatePass function, which hides the class of the outer namespace.
    const unsigned result = morvane::UpdatePass(manager, disk, noSession).Run();
    // The counts are read from the rule objects after the run, while the manager that holds them
    // is still alive. Content rules add nothing; the sum is made over the replace rules alone.
    if (engines != nullptr) {
        for (const std::unique_ptr<UpdateRule>& rule : manager.Rules) {
            VisitRule(
                *rule, [](const ContentRule&) {},
                [&](const ReplaceRule& replace) { *engines += replace.Engines(); });
        }
    }
    return result;
}

}  // namespace

EngineCounts EnginesOfPass(const std::wstring& actionData) {
    EngineCounts engines;
    // The pass's result is dropped, so data that does not parse shows only as counts left at their
    // initial values.
    RunPassInProcess(actionData, &engines);
    return engines;
}

void RemoveRoot() {
    // With an error code the removal does not throw, so a file still held open leaves remains on
    // disk without ending the benchmark.
    std::error_code ec;
    if (!g_root.empty()) fs::remove_all(g_root, ec);
}

#ifdef _WIN32

std::wstring PrepareRoot() {
    wchar_t temp[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH, temp);
    // GetTempPathW ends its path with a backslash, so the name follows directly. The process id
    // keeps two benchmarks running at once in separate folders.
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
    // The structure's size has to be filled in before the call, which uses it to tell which layout
    // the caller expects.
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.PeakWorkingSetSize;
}

std::uint64_t PageFaults() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.PageFaultCount;
}

unsigned UpdatePass(const std::wstring& actionData, int& messages) {
    // Without a session nobody receives the errors, so -1 says they were not counted, as distinct
    // from 0 for none.
    messages = -1;
    return RunPassInProcess(actionData, nullptr);
}

namespace {

// The way CountMessage reaches the caller's tally, since the handler is registered with a null
// context. It is set just for the length of one UpdatePassWithMessages call.
MessageTally* g_tally = nullptr;

// Counts each message the session sends to its user interface, and tells
// the installer it was dealt with.
INT CALLBACK CountMessage(LPVOID context, UINT type, LPCWSTR message) {
    (void)context, (void)message;
    // Answering 0 tells the installer that the handler did not deal with the message.
    if (g_tally == nullptr) return 0;
    // The kind of message sits in the top byte, and the lower bits carry button and icon styles.
    // An error sent as 0x01000010 is masked to 0x01000000, which is INSTALLMESSAGE_ERROR.
    switch (type & 0xFF000000) {
        case INSTALLMESSAGE_ACTIONDATA:
            ++g_tally->actionData;
            break;
        case INSTALLMESSAGE_PROGRESS:
            ++g_tally->progress;
            break;
        case INSTALLMESSAGE_INFO:
            ++g_tally->info;
            break;
        case INSTALLMESSAGE_ERROR:
        case INSTALLMESSAGE_WARNING:
            ++g_tally->errors;
            break;
        default:
            return 0;
    }
    return IDOK;
}

// A package of nothing but the properties a session needs, made once in
// the benchmark's folder.
std::wstring MessagePackage() {
    // Filled in only once the package is committed, so a later call reuses a finished package,
    // while a failed attempt leaves it empty and the next call tries again.
    static std::wstring path;
    if (!path.empty()) return path;
    const std::wstring made = g_root.wstring() + L"\\messages.msi";
    MSIHANDLE database = 0;
    if (MsiOpenDatabaseW(made.c_str(), MSIDBOPEN_CREATE, &database) != ERROR_SUCCESS) return path;
    const wchar_t* const statements[] = {
        L"CREATE TABLE `Property` (`Property` CHAR(72) NOT NULL, `Value` LONGCHAR NOT NULL "
        L"PRIMARY KEY `Property`)",
        L"INSERT INTO `Property` (`Property`, `Value`) VALUES ('ProductCode', "
        L"'{6D0B7E53-2C8F-4E59-9B1A-5F0C1D2E3A47}')",
        L"INSERT INTO `Property` (`Property`, `Value`) VALUES ('ProductLanguage', '1033')",
    };
    bool made_ok = true;
    for (const wchar_t* statement : statements) {
        MSIHANDLE view = 0;
        // The && chain skips the remaining statements after the first failure. The table has to
        // exist before the rows go in, so the order of the statements matters.
        made_ok = made_ok && MsiDatabaseOpenViewW(database, statement, &view) == ERROR_SUCCESS &&
                  MsiViewExecute(view, 0) == ERROR_SUCCESS;
        // Closed on each turn, also when the execution failed; a view that was never opened is
        // still 0.
        if (view != 0) MsiCloseHandle(view);
    }
    MSIHANDLE summary = 0;
    // The 4 is how many values may be changed through this handle, which the four calls below use
    // up. Setting a further one means raising it.
    if (made_ok && MsiGetSummaryInformationW(database, nullptr, 4, &summary) == ERROR_SUCCESS) {
        MsiSummaryInfoSetPropertyW(summary, 7, VT_LPSTR, 0, nullptr, L"Intel;1033");
        MsiSummaryInfoSetPropertyW(summary, 9, VT_LPSTR, 0, nullptr,
                                   L"{0E3B5B1A-7C55-4D0B-9A43-2F6C7B1D9E21}");
        MsiSummaryInfoSetPropertyW(summary, 14, VT_I4, 200, nullptr, nullptr);
        MsiSummaryInfoSetPropertyW(summary, 15, VT_I4, 2, nullptr, nullptr);
        // Persisting writes the values back into the database, so it has to come before the
        // commit, which would otherwise leave them out.
        made_ok = MsiSummaryInfoPersist(summary) == ERROR_SUCCESS;
        MsiCloseHandle(summary);
    }
    // A database opened for creation keeps its changes only when committed; closing it without
    // this would lose the table and its rows.
    made_ok = made_ok && MsiDatabaseCommit(database) == ERROR_SUCCESS;
    MsiCloseHandle(database);
    if (made_ok) path = made;
    return path;
}

}  // namespace

unsigned UpdatePassWithMessages(const std::wstring& actionData, MessageTally& tally) {
    // Starts the counts at zero and leaves installerCalls at -1, because the calls are not counted
    // on Windows.
    tally = MessageTally();
    const std::wstring package = MessagePackage();
    if (package.empty()) {
        std::fprintf(stderr, "morvane_bench: cannot make the package of the message target\n");
        return ERROR_INSTALL_FAILURE;
    }
    // Keeps the installer's own dialogs away from an unattended run, and is set before the package
    // is opened.
    MsiSetInternalUI(INSTALLUILEVEL_NONE, nullptr);
    MSIHANDLE install = 0;
    if (MsiOpenPackageW(package.c_str(), &install) != ERROR_SUCCESS) {
        std::fprintf(stderr, "morvane_bench: cannot open the package of the message target\n");
        return ERROR_INSTALL_FAILURE;
    }
    // Set before the handler is registered, so that the first message already finds its tally.
    g_tally = &tally;
    const INSTALLUI_HANDLERW previous =
        MsiSetExternalUIW(CountMessage,
                          INSTALLLOGMODE_ACTIONDATA | INSTALLLOGMODE_PROGRESS |
                              INSTALLLOGMODE_INFO | INSTALLLOGMODE_ERROR | INSTALLLOGMODE_WARNING,
                          nullptr);
    unsigned result = ERROR_SUCCESS;
    {
        // The inner block destroys the observer and the objects around it before the handler is
        // taken out and the session closed, as the observer was made with that session's handle.
        const RedirectionGuard guard;
        const SharedSha256Provider hashing;
        ActionDataReader data = ActionDataReader::FromText(actionData);
        // As in RunPassInProcess, data that does not parse leaves the result at ERROR_SUCCESS.
        if (data.Parse()) {
            TxtManager manager;
            manager.Load(data, LoadMode::Apply);
            ProductRecord record(manager.ProductCode);
            GiveBackStore store(manager.ProductCode);
            DiskTarget disk(record, store);
            InstallerObserver observer(install);
            result = morvane::UpdatePass(manager, disk, observer).Run();
        }
    }
    // CountMessage is replaced before g_tally is cleared, and the pointer is cleared because the
    // tally belongs to the caller and may not outlive this call.
    MsiSetExternalUIW(previous, 0, nullptr);
    g_tally = nullptr;
    MsiCloseHandle(install);
    return result;
}

// Works from the product code alone: first the recorded changes are rolled back, then the
// give-backs. Both report to handle 0, so the outcome has to be checked in the files.
void RollbackPass(const std::wstring& actionData, const std::wstring& productCode) {
    (void)actionData;
    const RedirectionGuard guard;
    const SharedSha256Provider hashing;
    InstallerReporter noSession(0);
    Rollback(productCode, noSession);
    RollBackGiveBacks(productCode, noSession);
}

#else

std::wstring PrepareRoot() {
    std::string templ = (fs::temp_directory_path() / "morvane-bench-XXXXXX").string();
    // mkdtemp creates the folder and writes its final name over the six X characters, so `templ`
    // holds the real path from here on.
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

// Tells of the address sanitizer alone, through the macro GCC defines for it; a build with another
// sanitizer answers false.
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
    // A reported 2048 becomes 2097152 bytes. The widening comes before the multiplication, so the
    // product is formed in 64 bits.
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;  // Linux counts KiB
}

std::uint64_t PageFaults() {
    struct rusage usage {};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return static_cast<std::uint64_t>(usage.ru_minflt) +
           static_cast<std::uint64_t>(usage.ru_majflt);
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
    // Owns the session for the whole function, because the messages are read from it after the
    // action has returned.
    const MsiHandle session(standin::CreateSession());
    // Gives the session its data and its kind before the action is called, which receives nothing
    // but the handle.
    standin::RunAsScriptAction(session.Get(), actionData, kind);
    const unsigned result = action(session.Get());
    // The log's information, action data and progress lines say what was
    // done; only errors and warnings say something went wrong.
    messages = 0;
    for (const auto& message : standin::MessagesOf(session.Get())) {
        // This inner `kind` is the type of the message, taken from its top byte, and hides the
        // script action kind passed in.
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

unsigned UpdatePassWithMessages(const std::wstring& actionData, MessageTally& tally) {
    tally = MessageTally();
    // The calls are counted from the log below, so entries of earlier passes have to go first.
    standin::ClearCallLog();
    const MsiHandle session(standin::CreateSession());
    standin::RunAsScriptAction(session.Get(), actionData, standin::ScriptActionKind::Deferred);
    const unsigned result = OnMorvaneConfig(session.Get());
    for (const auto& message : standin::MessagesOf(session.Get())) {
        switch (message.type & 0xFF000000) {
            case INSTALLMESSAGE_ACTIONDATA:
                ++tally.actionData;
                break;
            case INSTALLMESSAGE_PROGRESS:
                ++tally.progress;
                break;
            case INSTALLMESSAGE_INFO:
                ++tally.info;
                break;
            case INSTALLMESSAGE_ERROR:
            case INSTALLMESSAGE_WARNING:
                ++tally.errors;
                break;
            default:
                break;
        }
    }
    // Replaces the default of -1, which would mean that the calls could not be counted.
    tally.installerCalls = 0;
    for (const std::string& call : standin::CallLog()) {
        // rfind with position 0 looks at the start of the entry only, a prefix test: an entry
        // beginning with MsiProcessMessage counts, one beginning with CopyFileW does not.
        if (call.rfind("Msi", 0) == 0) ++tally.installerCalls;
    }
    return result;
}

// The action finds what it needs through its action data, so the product code goes unused here.
// Its result and error count are dropped, and a caller judges the rollback by the files.
void RollbackPass(const std::wstring& actionData, const std::wstring& productCode) {
    (void)productCode;
    int messages = 0;
    RunScriptAction(OnMorvaneRollback, actionData, standin::ScriptActionKind::Rollback, messages);
}

#endif

}  // namespace morvane::bench
