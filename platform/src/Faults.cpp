#include "standin/Faults.h"

#include "standin/WinTypes.h"

#include <map>
#include <mutex>
#include <new>
#include <set>

namespace standin {
namespace {

struct Arming {
    int skip = 0;             // calls still to pass before failures start
    int count = 0;            // failures left; negative: fail for ever
    unsigned long error = 0;  // the error the failures give; 0: the call's own
};

struct State {
    std::recursive_mutex mutex;
    std::map<std::string, Arming> armed;
    std::set<std::string> throwing;
    std::map<std::string, int> throwingOnce;  // calls still to pass before the raise
    // Actions run once, before a call: the calls still to pass, and the action.
    std::map<std::string, std::pair<int, std::function<void()>>> before;
    std::vector<std::string> log;
    std::vector<std::function<void()>> resets;
};

State& TheState() {
    static State state;
    return state;
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (const wchar_t c : text) out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    return out;
}

// Counts one call against an armed failure; true when this call must fail.
bool Consume(Arming& a) {
    if (a.skip > 0) {
        --a.skip;
        return false;
    }
    if (a.count == 0) return false;
    if (a.count > 0) --a.count;
    return true;
}

// The key a call is counted under for actions and failures armed for
// "Function:Word": the function and the first word of its detail.
std::string NamedKey(const char* function, const std::string& detail) {
    return std::string(function) + ":" + detail.substr(0, detail.find(' '));
}

// Runs the action armed for this call, if its turn has come; once.
void RunActionBefore(State& s, const char* function, const std::string& detail) {
    for (const std::string& key : {NamedKey(function, detail), std::string(function)}) {
        const auto it = s.before.find(key);
        if (it == s.before.end()) continue;
        if (it->second.first > 0) {
            --it->second.first;
            continue;
        }
        const std::function<void()> action = std::move(it->second.second);
        s.before.erase(it);
        action();
    }
}

thread_local DWORD lastError = 0;
// The error armed for the failure Enter last decided on this thread.
thread_local unsigned long failureError = 0;

}  // namespace

void ThrowOnCall(const std::string& function) {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.throwing.insert(function);
}

void ThrowOnCall(const std::string& function, int nth) {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.throwingOnce[function] = nth > 1 ? nth - 1 : 0;
}

void BeforeCall(const std::string& function, int nth, std::function<void()> action) {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.before[function] = {nth > 1 ? nth - 1 : 0, std::move(action)};
}

void ClearFaults() {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.before.clear();
    s.armed.clear();
    s.throwing.clear();
    s.throwingOnce.clear();
}

void FailCall(const std::string& function, int nth, int count) {
    FailCall(function, nth, count, 0);
}

void FailCall(const std::string& function, int nth, int count, unsigned long error) {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.armed[function] = Arming{nth > 1 ? nth - 1 : 0, count, error};
}

unsigned long FailureError(unsigned long usual) { return failureError != 0 ? failureError : usual; }

const std::vector<std::string>& CallLog() { return TheState().log; }

void ClearCallLog() {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.log.clear();
}

std::vector<std::string> CallsOf(const std::string& function) {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    std::vector<std::string> out;
    for (const std::string& entry : s.log) {
        if (entry.compare(0, function.size(), function) == 0 &&
            (entry.size() == function.size() || entry[function.size()] == ' ')) {
            out.push_back(entry);
        }
    }
    return out;
}

void RegisterReset(std::function<void()> reset) {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.resets.push_back(std::move(reset));
}

void ResetAll() {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.before.clear();
    s.armed.clear();
    s.throwing.clear();
    s.throwingOnce.clear();
    s.log.clear();
    for (const auto& reset : s.resets) reset();
    lastError = 0;
}

bool Enter(const char* function, const std::wstring& detail) {
    State& s = TheState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.log.push_back(detail.empty() ? std::string(function)
                                   : std::string(function) + " " + Narrow(detail));
    if (!s.before.empty()) RunActionBefore(s, function, Narrow(detail));
    if (s.throwing.count(function) != 0) throw std::bad_alloc();
    const auto once = s.throwingOnce.find(function);
    if (once != s.throwingOnce.end()) {
        if (once->second == 0) {
            s.throwingOnce.erase(once);
            throw std::bad_alloc();
        }
        --once->second;
    }
    if (s.armed.empty()) return false;
    // A failure armed for this function with this first detail word (the name
    // the call is about) counts only such calls; one armed for the function
    // alone counts every call.
    const std::string named = NamedKey(function, Narrow(detail));
    bool fail = false;
    failureError = 0;
    for (const std::string& key : {named, std::string(function)}) {
        const auto it = s.armed.find(key);
        if (it != s.armed.end() && Consume(it->second)) {
            fail = true;
            if (it->second.error != 0) failureError = it->second.error;
        }
    }
    return fail;
}

}  // namespace standin

DWORD WINAPI GetLastError() { return standin::lastError; }
void WINAPI SetLastError(DWORD error) { standin::lastError = error; }
