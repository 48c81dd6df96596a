// The stand-in clock (standin/Clock.h): the host's monotonic clock, or the
// time a test holds it at.
#include "standin/Clock.h"
#include "standin/ClockControl.h"

#include "standin/Faults.h"

#include <atomic>
#include <chrono>

namespace standin {
namespace {

std::atomic<bool> g_held{false};
std::atomic<ULONGLONG> g_heldAt{0};

ULONGLONG HostMilliseconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<ULONGLONG>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

struct ResetClock {
    ResetClock() {
        RegisterReset([] { g_held = false; });
    }
} resetClock;

}  // namespace

void HoldClock(ULONGLONG milliseconds) {
    g_heldAt = milliseconds;
    g_held = true;
}

void AdvanceClock(ULONGLONG milliseconds) {
    if (!g_held) HoldClock(HostMilliseconds());
    g_heldAt += milliseconds;
}

}  // namespace standin

ULONGLONG WINAPI GetTickCount64() {
    return standin::g_held ? standin::g_heldAt.load() : standin::HostMilliseconds();
}
