// What a fuzz target does when a promise of the code under test breaks: it
// says which one and aborts, which the fuzzer and the replay both report as a
// failure with the input that caused it.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace morvane::fuzz {

inline void Require(bool holds, const char* promise) {
    if (holds) return;
    std::fprintf(stderr, "broken: %s\n", promise);
    std::abort();
}

}  // namespace morvane::fuzz
