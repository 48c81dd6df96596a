// Under Wine the test process is a 32-bit process in a 64-bit prefix, so the
// real kernel32 redirects System32 to SysWOW64 unless a guard is held.
#include "filesystem/RedirectionGuard.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace morvane {
namespace {

using test::FileExists;
using test::RemoveFile;
using test::WriteBytes;

bool RunsUnderWow64() {
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

std::wstring UniqueName(const wchar_t* stem) {
    return std::wstring(stem) + std::to_wstring(GetCurrentProcessId()) + L".txt";
}

TEST(RedirectionGuardWine, FindsBothFunctionsInKernel32) {
    Wow64Functions functions;
    functions.LoadWow64Functions();
    EXPECT_TRUE(functions.Loaded());
    EXPECT_NE(functions.Disabler(), nullptr);
    EXPECT_NE(functions.Reverter(), nullptr);
}

TEST(RedirectionGuardWine, GuardReachesTheSixtyFourBitSystemFolder) {
    if (!RunsUnderWow64()) GTEST_SKIP() << "not a WOW64 process: nothing is redirected";
    const std::wstring name = UniqueName(L"morvane-guard-");
    {
        RedirectionGuard guard;
        ASSERT_TRUE(guard.Disabled());
        WriteBytes(L"C:\\Windows\\System32\\" + name, "guarded");
    }
    // Redirection is back on: the 32-bit view shows SysWOW64 as System32 and
    // only the Sysnative alias reaches the 64-bit folder.
    EXPECT_TRUE(FileExists(L"C:\\Windows\\Sysnative\\" + name));
    EXPECT_FALSE(FileExists(L"C:\\Windows\\SysWOW64\\" + name));
    EXPECT_FALSE(FileExists(L"C:\\Windows\\System32\\" + name));
    RemoveFile(L"C:\\Windows\\Sysnative\\" + name);
}

TEST(RedirectionGuardWine, WithoutGuardSystemFolderIsTheThirtyTwoBitOne) {
    if (!RunsUnderWow64()) GTEST_SKIP() << "not a WOW64 process: nothing is redirected";
    const std::wstring name = UniqueName(L"morvane-noguard-");
    WriteBytes(L"C:\\Windows\\System32\\" + name, "redirected");
    EXPECT_TRUE(FileExists(L"C:\\Windows\\SysWOW64\\" + name));
    EXPECT_FALSE(FileExists(L"C:\\Windows\\Sysnative\\" + name));
    RemoveFile(L"C:\\Windows\\SysWOW64\\" + name);
}

}  // namespace
}  // namespace morvane
