// How many replaces each engine of the matcher made, counted for the
// benchmark's report: the plain search of a literal, the Boost.Regex engine,
// or the guarded standard-library engine. Counts are kept for the whole
// process.
#pragma once

namespace morvane {

// LineWindow counts, among the Boost.Regex engine's replaces, those that
// searched only the lines holding the pattern's literal.
enum class MatchEngine { Literal, Boost, StdRegex, LineWindow };

struct EngineCounts {
    unsigned long literal = 0;
    unsigned long boost = 0;
    unsigned long stdRegex = 0;
    unsigned long lineWindow = 0;  // of `boost`
};

// Counts one replace that `engine` made. Safe from any thread.
void CountEngine(MatchEngine engine) noexcept;

// The replaces counted so far.
EngineCounts CountedEngines() noexcept;

}  // namespace morvane
