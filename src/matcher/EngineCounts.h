// How many replaces each engine of the matcher made, counted for the
// benchmark's report: the plain search of a literal, the Boost.Regex engine,
// or the guarded standard-library engine. Counts are kept for the whole
// process.
#pragma once

namespace morvane {

enum class MatchEngine { Literal, Boost, StdRegex };

struct EngineCounts {
    unsigned long literal = 0;
    unsigned long boost = 0;
    unsigned long stdRegex = 0;
};

// Counts one replace that `engine` made. Safe from any thread.
void CountEngine(MatchEngine engine) noexcept;

// The replaces counted so far.
EngineCounts CountedEngines() noexcept;

}  // namespace morvane
