/*
 * Keeps one atomic tally per engine, which CountEngine raises and CountedEngines copies out.
 */
#include "matcher/EngineCounts.h"

#include <atomic>

namespace morvane {
namespace {

std::atomic<unsigned long> literalCount{0};
std::atomic<unsigned long> boostCount{0};
std::atomic<unsigned long> stdRegexCount{0};
std::atomic<unsigned long> lineWindowCount{0};

}  // namespace

void CountEngine(MatchEngine engine) noexcept {
    switch (engine) {
        case MatchEngine::Literal:
            ++literalCount;
            break;
        case MatchEngine::Boost:
            ++boostCount;
            break;
        case MatchEngine::StdRegex:
            ++stdRegexCount;
            break;
        case MatchEngine::LineWindow:
            // Leaves boostCount alone, so the same replace must also be counted as Boost to stay
            // part of that total.
            ++lineWindowCount;
            break;
    }
}

EngineCounts CountedEngines() noexcept {
    EngineCounts counts;
    // The loads are separate, so a count made meanwhile may show in one field but not another.
    counts.literal = literalCount.load();
    counts.boost = boostCount.load();
    counts.stdRegex = stdRegexCount.load();
    counts.lineWindow = lineWindowCount.load();
    return counts;
}

}  // namespace morvane
