#include "matcher/MatchPath.h"

#include <atomic>

namespace morvane {
namespace {

std::atomic<unsigned long> literalCount{0};
std::atomic<unsigned long> fastCount{0};
std::atomic<unsigned long> standardCount{0};

}  // namespace

void CountMatchPath(MatchPath path) noexcept {
    switch (path) {
        case MatchPath::Literal:
            ++literalCount;
            break;
        case MatchPath::Fast:
            ++fastCount;
            break;
        case MatchPath::Standard:
            ++standardCount;
            break;
    }
}

MatchPathCounts CountedMatchPaths() noexcept {
    MatchPathCounts counts;
    counts.literal = literalCount.load();
    counts.fast = fastCount.load();
    counts.standard = standardCount.load();
    return counts;
}

}  // namespace morvane
