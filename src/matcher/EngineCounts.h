// How many replaces each engine of the matcher made: the plain search of a
// literal, the Boost.Regex engine, or the guarded standard-library engine.
// What replaces keeps its own counts (a compiled pattern, a rule), for the
// benchmark's report and the differential test to read.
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

    // Counts one replace that `engine` made.
    void Count(MatchEngine engine) noexcept;
    EngineCounts& operator+=(const EngineCounts& more) noexcept;
};

}  // namespace morvane
