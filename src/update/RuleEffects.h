// What a file's rules did to its text: how many matches each replace rule
// replaced, and what its content rules did. The update pass gathers it per
// file and per set, for the installation log and for a preview.
#pragma once

#include <cstddef>
#include <vector>

#include "model/ReplaceRule.h"
#include "model/UpdateRule.h"

namespace morvane {

// How many matches one replace rule replaced, in one file or over a set.
struct RuleMatches {
    const ReplaceRule* rule = nullptr;
    std::size_t matches = 0;
};

struct RuleEffects {
    // Each replace rule that ran to its end, in the order they ran (Order).
    std::vector<RuleMatches> matches;
    // The rule whose Apply failed (the file then failed); null when none did.
    const UpdateRule* failed = nullptr;
    // Whether an AppendText rule added text to the file as it was.
    bool appended = false;
    // Whether a ReplaceContent rule put its text in place of the file's.
    bool replacedWhole = false;

    // Whether any replace rule replaced a match.
    bool AnyMatch() const;
    // Adds `count` matches of `rule`, to its entry if it has one.
    void Add(const ReplaceRule& rule, std::size_t count);
};

}  // namespace morvane
