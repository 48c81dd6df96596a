// Stand-in threads (standin/Threads.h) over POSIX threads. A handle is the
// address of the thread's record; the record lives until CloseHandle (or a
// reset) releases it, after the thread has been joined.
#include "standin/Threads.h"
#include "standin/ThreadsControl.h"

#include "standin/Faults.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace standin {
namespace {

struct Thread {
    LPTHREAD_START_ROUTINE start = nullptr;
    LPVOID parameter = nullptr;
    pthread_t thread{};
    std::mutex joinMutex;
    bool joined = false;
    std::atomic<bool> ended{false};
    std::atomic<DWORD> exitCode{STILL_ACTIVE};

    void Join() {
        std::lock_guard<std::mutex> lock(joinMutex);
        if (!joined) {
            pthread_join(thread, nullptr);
            joined = true;
        }
    }
};

struct State {
    std::mutex mutex;
    std::map<std::uintptr_t, std::unique_ptr<Thread>> threads;
    std::function<void(DWORD)> onSleep;
};

State& TheState() {
    static State state;
    return state;
}

Thread* Find(HANDLE handle) {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    const auto it = s.threads.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == s.threads.end() ? nullptr : it->second.get();
}

void* Run(void* record) {
    Thread* const thread = static_cast<Thread*>(record);
    thread->exitCode = thread->start(thread->parameter);
    thread->ended = true;
    return nullptr;
}

// A thread left open by a test is waited for and released, so no test sees
// another's threads.
struct ResetThreads {
    ResetThreads() {
        RegisterReset([] {
            std::map<std::uintptr_t, std::unique_ptr<Thread>> left;
            {
                State& s = TheState();
                std::lock_guard<std::mutex> lock(s.mutex);
                left.swap(s.threads);
                s.onSleep = nullptr;
            }
            for (auto& entry : left) entry.second->Join();
        });
    }
} resetThreads;

}  // namespace

bool CloseThreadHandle(HANDLE handle) {
    std::unique_ptr<Thread> thread;
    {
        State& s = TheState();
        std::lock_guard<std::mutex> lock(s.mutex);
        const auto it = s.threads.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == s.threads.end()) return false;
        thread = std::move(it->second);
        s.threads.erase(it);
    }
    // Windows lets a thread run on after its handle is closed; the stand-in
    // waits for it instead, since the record it runs with goes here.
    thread->Join();
    return true;
}

int OpenThreadHandles() {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<int>(s.threads.size());
}

void OnSleep(std::function<void(DWORD)> action) {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.onSleep = std::move(action);
}

}  // namespace standin

HANDLE WINAPI CreateThread(SECURITY_ATTRIBUTES* /*lpThreadAttributes*/, SIZE_T dwStackSize,
                           LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                           DWORD dwCreationFlags, LPDWORD lpThreadId) {
    if (standin::Enter("CreateThread", std::to_wstring(dwStackSize))) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (lpStartAddress == nullptr || (dwCreationFlags & CREATE_SUSPENDED) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto thread = std::make_unique<standin::Thread>();
    thread->start = lpStartAddress;
    thread->parameter = lpParameter;

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    bool started = dwStackSize == 0 || pthread_attr_setstacksize(&attributes, dwStackSize) == 0;
    started =
        started && pthread_create(&thread->thread, &attributes, standin::Run, thread.get()) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const auto id = reinterpret_cast<std::uintptr_t>(thread.get());
    if (lpThreadId != nullptr) *lpThreadId = static_cast<DWORD>(id);
    standin::State& s = standin::TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.threads[id] = std::move(thread);
    return reinterpret_cast<HANDLE>(id);
}

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    if (standin::Enter("WaitForSingleObject", std::to_wstring(dwMilliseconds))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    standin::Thread* const thread = standin::Find(hHandle);
    if (thread == nullptr || (dwMilliseconds != 0 && dwMilliseconds != INFINITE)) {
        SetLastError(thread == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    if (dwMilliseconds == 0) return thread->ended ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    thread->Join();
    return WAIT_OBJECT_0;
}

BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
    if (standin::Enter("GetExitCodeThread")) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    standin::Thread* const thread = standin::Find(hThread);
    if (thread == nullptr || lpExitCode == nullptr) {
        SetLastError(thread == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpExitCode = thread->exitCode;
    return TRUE;
}

void WINAPI Sleep(DWORD dwMilliseconds) {
    standin::Enter("Sleep", std::to_wstring(dwMilliseconds));
    std::function<void(DWORD)> action;
    {
        standin::State& s = standin::TheState();
        std::lock_guard<std::mutex> lock(s.mutex);
        action = s.onSleep;
    }
    if (action) action(dwMilliseconds);
}
