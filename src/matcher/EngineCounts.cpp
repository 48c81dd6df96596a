/*
 * Tallies replaces by engine, one counter per enumerator, and adds whole tallies together field by
 * field.
 */
#include "matcher/EngineCounts.h"

namespace morvane {

void EngineCounts::Count(MatchEngine engine) noexcept {
    switch (engine) {
        case MatchEngine::Literal:
            ++literal;
            break;
        case MatchEngine::Boost:
            ++boost;
            break;
        case MatchEngine::StdRegex:
            ++stdRegex;
            break;
        // Raises lineWindow alone, so boost includes such a replace only when Boost is counted for
        // it too.
        case MatchEngine::LineWindow:
            ++lineWindow;
            break;
    }
}

EngineCounts& EngineCounts::operator+=(const EngineCounts& more) noexcept {
    literal += more.literal;
    boost += more.boost;
    stdRegex += more.stdRegex;
    lineWindow += more.lineWindow;
    return *this;
}

}  // namespace morvane
