// Which way each replace went, counted for the benchmark's report: the plain
// search of a literal, the fast expression engine, or the guarded standard
// library. Counts are kept for the whole process.
#pragma once

namespace morvane {

enum class MatchPath { Literal, Fast, Standard };

struct MatchPathCounts {
    unsigned long literal = 0;
    unsigned long fast = 0;
    unsigned long standard = 0;
};

// Counts one replace that took `path`. Safe from any thread.
void CountMatchPath(MatchPath path) noexcept;

// The replaces counted so far.
MatchPathCounts CountedMatchPaths() noexcept;

}  // namespace morvane
