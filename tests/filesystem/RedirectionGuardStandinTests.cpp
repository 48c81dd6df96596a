#include "filesystem/RedirectionGuard.h"

#include "standin/Faults.h"
#include "standin/ModulesControl.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace morvane {
namespace {

using test::Narrow;

TEST(RedirectionGuard, SwitchesRedirectionOffForItsScope) {
    Wow64Functions functions;
    ASSERT_TRUE(standin::RedirectionOn());
    {
        RedirectionGuard guard(functions);
        EXPECT_TRUE(guard.Disabled());
        EXPECT_FALSE(standin::RedirectionOn());
    }
    EXPECT_TRUE(standin::RedirectionOn());
    EXPECT_EQ(standin::CallsOf("Wow64DisableWow64FsRedirection").size(), 1u);
    EXPECT_EQ(standin::CallsOf("Wow64RevertWow64FsRedirection").size(), 1u);
}

TEST(RedirectionGuard, RevertTurnsRedirectionOnOnceAndOnlyOnce) {
    Wow64Functions functions;
    RedirectionGuard guard(functions);
    guard.Revert();
    EXPECT_FALSE(guard.Disabled());
    EXPECT_TRUE(standin::RedirectionOn());
    guard.Revert();
    // The count is read while the guard still lives, so it covers the two explicit calls and not
    // the destructor.
    EXPECT_EQ(standin::CallsOf("Wow64RevertWow64FsRedirection").size(), 1u);
}

TEST(RedirectionGuard, DoesNothingWhereKernel32LacksTheFunctions) {
    // This has to come before the first guard, because the functions are looked up only then and
    // the outcome is kept.
    standin::SetWow64FunctionsPresent(false);
    Wow64Functions functions;
    {
        RedirectionGuard guard(functions);
        EXPECT_FALSE(guard.Disabled());
        EXPECT_TRUE(standin::RedirectionOn());
        // Loaded tells that the lookup was completed, not that the functions were found. That
        // differs from a failed load, after which it stays false and the next guard tries again.
        EXPECT_TRUE(functions.Loaded());
    }
    EXPECT_TRUE(standin::CallsOf("Wow64DisableWow64FsRedirection").empty());
    EXPECT_TRUE(standin::CallsOf("Wow64RevertWow64FsRedirection").empty());
    EXPECT_TRUE(standin::RedirectionOn());
}

TEST(RedirectionGuard, GuardThatDidNotDisableLeavesRedirectionAlone) {
    Wow64Functions functions;
    // Another owner switched redirection off on this thread: a guard that could
    // not call the system must not switch it back on.
    PVOID outer = nullptr;
    ASSERT_TRUE(Wow64DisableWow64FsRedirection(&outer));
    // The lookup object exists already but has not searched yet, so its guard finds no functions
    // even though the direct call above worked.
    standin::SetWow64FunctionsPresent(false);
    { RedirectionGuard guard(functions); }
    EXPECT_FALSE(standin::RedirectionOn());
    // Puts the thread back as it was, using the state that the first call stored in outer.
    ASSERT_TRUE(Wow64RevertWow64FsRedirection(outer));
}

TEST(RedirectionGuard, LooksKernel32UpOncePerProcess) {
    // The lookup of the process may already hold a reference from an earlier test, so the checks
    // compare with this value and not with zero.
    const int referencesBefore = standin::Kernel32References();
    {
        Wow64Functions functions;
        { RedirectionGuard first(functions); }
        { RedirectionGuard second(functions); }
        RedirectionGuard third(functions);
        third.Revert();
        // Switching off again after a revert uses the functions already found, so the counts below
        // stay at one load and two lookups, one for each function.
        third.Disable();
        EXPECT_EQ(standin::LoadLibraryCalls(), 1);
        EXPECT_EQ(standin::CallsOf("GetProcAddress").size(), 2u);
        EXPECT_EQ(standin::Kernel32References(), referencesBefore + 1);
    }
    // Destroying the lookup (the module's unload) releases its one reference.
    EXPECT_EQ(standin::Kernel32References(), referencesBefore);
    EXPECT_EQ(standin::CallsOf("FreeLibrary").size(), 1u);
}

TEST(RedirectionGuard, FailedLoadIsTriedAgainByTheNextGuard) {
    Wow64Functions functions;
    standin::FailCall("LoadLibraryW");
    {
        RedirectionGuard guard(functions);
        EXPECT_FALSE(guard.Disabled());
        EXPECT_FALSE(functions.Loaded());
        EXPECT_TRUE(standin::RedirectionOn());
    }
    RedirectionGuard guard(functions);
    EXPECT_TRUE(guard.Disabled());
    EXPECT_FALSE(standin::RedirectionOn());
    // The failed attempt counts too: one call that failed and one that succeeded.
    EXPECT_EQ(standin::LoadLibraryCalls(), 2);
}

TEST(RedirectionGuard, FailingSystemCallsAreNotReported) {
    Wow64Functions functions;
    standin::FailCall("Wow64DisableWow64FsRedirection");
    standin::FailCall("Wow64RevertWow64FsRedirection");
    // The guard does not look at the results: it counts itself as having
    // switched, reverts once, and the thread keeps the state it had.
    { RedirectionGuard guard(functions); }
    EXPECT_TRUE(standin::RedirectionOn());
    EXPECT_EQ(standin::CallsOf("Wow64RevertWow64FsRedirection").size(), 1u);
}

TEST(RedirectionGuard, ExceptionLeavingTheScopeTurnsRedirectionBackOn) {
    Wow64Functions functions;
    try {
        RedirectionGuard guard(functions);
        ASSERT_FALSE(standin::RedirectionOn());
        throw std::runtime_error("load failed");
    } catch (const std::runtime_error&) {
    }
    // Unwinding destroys the guard before the handler runs, so the state is already restored here.
    EXPECT_TRUE(standin::RedirectionOn());
}

// A guard has to hand back the state its own disabling call found. If the inner one simply
// switched redirection on, the rest of the outer scope would reach the wrong system folder.
TEST(RedirectionGuard, NestedGuardsRestoreTheOuterState) {
    Wow64Functions functions;
    RedirectionGuard outer(functions);
    { RedirectionGuard inner(functions); }
    EXPECT_FALSE(standin::RedirectionOn()) << "the inner guard must hand back the outer's state";
    outer.Revert();
    EXPECT_TRUE(standin::RedirectionOn());
}

TEST(RedirectionGuard, RedirectionBelongsToTheThread) {
    RedirectionGuard guard;  // the process-wide lookup
    ASSERT_FALSE(standin::RedirectionOn());
    bool otherThreadOn = false;
    // Joining at once makes the other thread's write complete before the variable is read. It
    // starts as false, so only an answer from that thread can make the check pass.
    std::thread([&] { otherThreadOn = standin::RedirectionOn(); }).join();
    EXPECT_TRUE(otherThreadOn);
}

TEST(RedirectionGuard, GuardsOfTheProcessShareOneLookup) {
    { RedirectionGuard warmUp; }
    // The guard above makes sure the lookup of the process has been done, whichever tests ran
    // before. Clearing the log and then taking the load count leaves only what the next two guards
    // cause.
    standin::ClearCallLog();
    const int callsBefore = standin::LoadLibraryCalls();
    {
        RedirectionGuard first;
        EXPECT_TRUE(first.Disabled());
    }
    { RedirectionGuard second; }
    EXPECT_EQ(standin::LoadLibraryCalls(), callsBefore);
    EXPECT_TRUE(standin::CallsOf("GetProcAddress").empty());
    EXPECT_TRUE(Wow64Functions::Process().Loaded());
}

TEST(RedirectedPath, FollowsTheThreadsRedirection) {
    // Folders are matched without regard to letter case or kind of slash, but the replaced part
    // gets a fixed spelling while the drive letter and the rest stay: "C:/Windows/System32/x"
    // becomes "C:\Windows\SysWOW64/x".
    struct Case {
        const char* name;
        const wchar_t* path;
        const wchar_t* redirected;  // with redirection on
    } const cases[] = {
        {"system folder", L"C:\\Windows\\System32\\a.ini", L"C:\\Windows\\SysWOW64\\a.ini"},
        {"folder itself", L"c:\\WINDOWS\\system32", L"c:\\Windows\\SysWOW64"},
        {"forward slashes", L"C:/Windows/System32/x", L"C:\\Windows\\SysWOW64/x"},
        {"longer name is not the folder", L"C:\\Windows\\System321\\a",
         L"C:\\Windows\\System321\\a"},
        {"exempt folder", L"C:\\Windows\\System32\\drivers\\etc\\hosts",
         L"C:\\Windows\\System32\\drivers\\etc\\hosts"},
        {"sysnative alias", L"C:\\Windows\\Sysnative\\a.ini", L"C:\\Windows\\System32\\a.ini"},
        {"elsewhere", L"C:\\Program Files\\a.ini", L"C:\\Program Files\\a.ini"},
        {"relative", L"Windows\\System32\\a", L"Windows\\System32\\a"},
        {"long path prefix", L"\\\\?\\C:\\Windows\\System32\\a",
         L"\\\\?\\C:\\Windows\\SysWOW64\\a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Narrow(standin::RedirectedPath(c.path)), Narrow(c.redirected))
            << "case: " << c.name;
    }
    // Created only after the first loop, which needs redirection on. From here on each path must
    // come back unchanged, the Sysnative one too, since that alias works only under redirection.
    RedirectionGuard guard;
    for (const Case& c : cases) {
        EXPECT_EQ(Narrow(standin::RedirectedPath(c.path)), Narrow(c.path))
            << "case: " << c.name << " (redirection off)";
    }
}

}  // namespace
}  // namespace morvane
