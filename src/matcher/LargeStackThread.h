// Running a piece of work on a stack of a chosen size. The engine's regular
// expressions recurse once or more per character they match, so a long match
// needs far more stack than the installer's thread has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace morvane {

// Runs `work` on a new thread whose stack reserves `stackBytes` and waits for
// it to end. `work` gets the address where the usable stack ends (the stack
// grows down towards it from where `work` is called). Answers false, without
// running `work`, when no such thread can be started. `work` must not throw.
bool RunOnLargeStack(std::size_t stackBytes, const std::function<void(std::uintptr_t)>& work);

}  // namespace morvane
