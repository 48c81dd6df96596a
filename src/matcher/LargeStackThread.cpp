#include "matcher/LargeStackThread.h"

#include "filesystem/Win32Api.h"
#include "filesystem/Win32Handle.h"

#include <cstdint>

namespace morvane {
namespace {

// Owner of a thread handle from CreateThread (null when none was made).
struct ThreadHandleTraits {
    static void Close(HANDLE handle) { ::CloseHandle(handle); }
};
using ThreadHandle = Win32Handle<ThreadHandleTraits>;

struct Job {
    const std::function<void(std::uintptr_t)>* work;
    std::size_t stackBytes;
};

DWORD WINAPI Entry(LPVOID parameter) {
    const Job& job = *static_cast<const Job*>(parameter);
    // The frames above this one (the thread's start-up code) take a little of
    // the reservation; the caller's safety margin covers them.
    char here = 0;
    const auto top = reinterpret_cast<std::uintptr_t>(&here);
    const std::uintptr_t end = top > job.stackBytes ? top - job.stackBytes : 0;
    (*job.work)(end);
    return 0;
}

}  // namespace

bool RunOnLargeStack(std::size_t stackBytes, const std::function<void(std::uintptr_t)>& work) {
    Job job{&work, stackBytes};
    // A reservation, not a commitment: pages are committed only as the stack
    // grows into them, so a large size costs address space, not memory.
    const ThreadHandle thread(
        CreateThread(nullptr, stackBytes, Entry, &job, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    if (!thread.IsValid()) return false;
    // The job lives on this frame, so there is no way on but to wait until the
    // thread has ended; the work ends by itself.
    while (WaitForSingleObject(thread.Get(), INFINITE) == WAIT_FAILED) {
    }
    return true;
}

}  // namespace morvane
