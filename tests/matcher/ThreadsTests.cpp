// The platform's threads as the replace uses them. Natively the stand-in
// answers, under Wine the system: the same expectations hold for both.
#include <gtest/gtest.h>

#include <atomic>

#include "filesystem/Win32Api.h"

namespace {

std::atomic<bool> release{false};

DWORD WINAPI ReturnParameter(LPVOID parameter) {
    while (!release) {
    }
    return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(parameter));
}

TEST(Threads, AThreadRunsIsWaitedForAndGivesItsResult) {
    release = false;
    const HANDLE thread = CreateThread(nullptr, 8 * 1024 * 1024, ReturnParameter,
                                       reinterpret_cast<LPVOID>(ULONG_PTR{42}),
                                       STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    ASSERT_NE(thread, nullptr);
    DWORD code = 0;
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    release = true;
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_TRUE(CloseHandle(thread));
}

TEST(Threads, WaitingForWhatIsNotAThreadFails) {
    SetLastError(0);
    EXPECT_EQ(WaitForSingleObject(nullptr, INFINITE), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
