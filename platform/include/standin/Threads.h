// Stand-in declarations for the native build; see WinTypes.h.
//
// Thread creation of kernel32 over POSIX threads: a thread runs with the stack
// size asked for, WaitForSingleObject waits for its end, and its handle is
// released by CloseHandle like every other kernel handle.
#pragma once

#include "standin/WinTypes.h"

using LPTHREAD_START_ROUTINE = DWORD(WINAPI*)(LPVOID);
struct SECURITY_ATTRIBUTES;

constexpr DWORD STACK_SIZE_PARAM_IS_A_RESERVATION = 0x00010000;
constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD STILL_ACTIVE = 259;

// Starts `lpStartAddress(lpParameter)` on a new thread whose stack holds
// `dwStackSize` bytes (0: the default). CREATE_SUSPENDED is not supported
// (ERROR_INVALID_PARAMETER). Null, with the last error set, when the thread
// cannot be started.
HANDLE WINAPI CreateThread(SECURITY_ATTRIBUTES* lpThreadAttributes, SIZE_T dwStackSize,
                           LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                           DWORD dwCreationFlags, LPDWORD lpThreadId);

// For a thread handle: WAIT_OBJECT_0 once the thread has ended, WAIT_TIMEOUT
// when it is still running after `dwMilliseconds` (only 0 and INFINITE are
// supported), WAIT_FAILED for any other handle.
DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);

// The thread's result, or STILL_ACTIVE while it runs.
BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);

// Does not wait: the stand-in only records the pause, so code that waits for
// something to change runs at once in tests. A test may act on each pause
// (standin/ThreadsControl.h), as another process would while it lasts.
void WINAPI Sleep(DWORD dwMilliseconds);

namespace standin {
// Releases a thread handle of CreateThread, waiting for the thread when it
// still runs; false when `handle` is not one. CloseHandle hands on to it the
// handles that are not files.
bool CloseThreadHandle(HANDLE handle);
}  // namespace standin
