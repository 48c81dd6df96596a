#include "support/TestLinks.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/TestFiles.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>

#include "standin/DriveMap.h"
#include "standin/Files.h"
#endif

namespace morvane::test {
namespace {

// The links made so far: host paths natively, Unix paths under Wine.
std::vector<std::string>& LinksMade() {
    static std::vector<std::string> links;
    return links;
}

#ifdef _WIN32
// Wine's own export: the host path of a Windows path, on the process heap.
std::string UnixPathOf(const std::wstring& path) {
    using Lookup = char*(__cdecl*)(const wchar_t*);
    const auto lookup = reinterpret_cast<Lookup>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (lookup == nullptr) {
        ADD_FAILURE() << "links can only be made under Wine";
        return std::string();
    }
    char* unix = lookup(path.c_str());
    if (unix == nullptr) return std::string();
    const std::string result = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs `script` with the host's shell; a marker file it writes last tells
// that it is done (Wine gives no exit code of a host program).
void RunOnHost(const std::string& commands, const std::wstring& marker) {
    const std::string script = commands + " && touch " + Quoted(UnixPathOf(marker));
    std::wstring command = L"Z:\\bin\\sh -c \"";
    for (const char c : script) command += c == '"' ? std::wstring(L"\\\"") : std::wstring(1, c);
    command += L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(L"Z:\\bin\\sh", &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process))
        << script;
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (int i = 0; i < 200 && GetFileAttributesW(marker.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) {
        Sleep(25);
    }
    ASSERT_TRUE(DeleteFileW(marker.c_str())) << "the host did not run: " << script;
}

void HostLink(const std::string& text, const std::wstring& link) {
    const std::string host = UnixPathOf(link);
    LinksMade().push_back(host);
    RunOnHost("ln -s " + Quoted(text) + " " + Quoted(host), link + L".made");
}

void RemoveHostLinks(const std::vector<std::string>& links) {
    std::string commands = "rm -f";
    for (const std::string& link : links) commands += " " + Quoted(link);
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    RunOnHost(commands, std::wstring(temp) + L"morvane-links-removed");
}
#else
void HostLink(const std::string& text, const std::wstring& link) {
    const std::string host = standin::HostPathOf(link);
    LinksMade().push_back(host);
    ASSERT_EQ(symlink(text.c_str(), host.c_str()), 0) << Narrow(link);
}

void RemoveHostLinks(const std::vector<std::string>& links) {
    for (const std::string& link : links) unlink(link.c_str());
}
#endif

}  // namespace

void MakeLink(const std::wstring& link, const std::wstring& target) {
#ifdef _WIN32
    HostLink(UnixPathOf(target), link);
#else
    HostLink(standin::HostPathOf(target), link);
#endif
}

void MakeRelativeLink(const std::wstring& link, const std::string& text) { HostLink(text, link); }

void MakeHardLink(const std::wstring& link, const std::wstring& target) {
#ifdef _WIN32
    ASSERT_TRUE(CreateHardLinkW(link.c_str(), target.c_str(), nullptr)) << Narrow(link);
#else
    ASSERT_EQ(::link(standin::HostPathOf(target).c_str(), standin::HostPathOf(link).c_str()), 0)
        << Narrow(link);
#endif
}

void RemoveLinksMade() {
    if (LinksMade().empty()) return;
    const std::vector<std::string> links = LinksMade();
    LinksMade().clear();
    RemoveHostLinks(links);
}

unsigned long SwapFolderThroughTheSystem(const std::wstring& folder, const std::wstring& away,
                                         const std::wstring& target) {
    if (!MoveFileExW(folder.c_str(), away.c_str(), 0)) return GetLastError();
    MakeLink(folder, target);
    return 0;
}

}  // namespace morvane::test
