// What a pattern may ask of the standard library's compiler. Some patterns
// would take more than the compiler can safely be given: a number it cannot
// hold, more stack than a thread can have, or more memory than a 32-bit
// process holds. Those are refused before they reach it, the same way in
// every build.
#pragma once

#include <cstdint>
#include <string>

namespace morvane {

// The limits of the standard library's matching, measured on both builds with
// generous headroom. AddressSanitizer pads every frame, several times over.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::uint64_t kFrameScale = 8;
#else
inline constexpr std::uint64_t kFrameScale = 1;
#endif
inline constexpr std::uint64_t kMiB = 1024 * 1024;
// Kept free below the guard's limit: the frames between two checks and the
// unwinding of MatchAborted.
inline constexpr std::uint64_t kStackMargin = 1 * kMiB * kFrameScale;
// The most stack asked for: a reservation of address space, which a 32-bit
// process has little of.
inline constexpr std::uint64_t kMaxStack = (sizeof(void*) == 4 ? 256 : 512) * kMiB;

// The largest repeat count or back-reference number a pattern may hold: the
// compiler keeps them in an int, or a 32-bit long, and a larger one would
// overflow it (or silently wrap around).
inline constexpr std::uint64_t kMaxPatternNumber = 2147483647;

enum class PatternLimit {
    None,            // the pattern may be compiled
    NumberTooLarge,  // a repeat count or back-reference above kMaxPatternNumber
    TooMuchStack,    // compiling it would need more than the largest stack
    TooMuchMemory,   // nested lookaheads whose tables would not fit in memory
};

// The first limit `pattern` goes past, or None.
PatternLimit LimitPassed(const std::wstring& pattern);

// Whether `pattern` holds a repeat count ("{n}", "{n,}", "{n,m}") or a
// back-reference ("\n") whose number is above kMaxPatternNumber. Brackets
// and escaped characters are skipped as the compiler's scanner skips them.
bool HasNumberAboveLimit(const std::wstring& pattern);

// The stack that compiling `pattern` may take, in bytes: the compiler
// recurses once per term and per nesting level and cannot be checked as it
// goes, so its stack is reserved in full.
std::uint64_t CompileStack(const std::wstring& pattern);

}  // namespace morvane
