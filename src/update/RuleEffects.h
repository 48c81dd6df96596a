// What a file's rules did to its text: how many matches each replace rule
// replaced, and what its content rules did. The update pass gathers it per
// file and per set, for the installation log and for a preview.
#pragma once

#include <cstddef>
#include <vector>

#include "model/ReplaceRule.h"
#include "model/UpdateRule.h"
#include "structured/StructuredEdit.h"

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
    // How many rules are sure to have changed a unit of the text (a path
    // rule whose splices kept their lengths).
    std::size_t surelyChanged = 0;
    // Whether a rule ran that cannot tell for sure whether it changed the
    // text: a content rule, a plain-text or expression rule that replaced a
    // match (perhaps by the same text), a path rule whose splices grew or
    // shrank the text.
    bool changeUnknown = false;

    // What the rules, by their own account, did to the text: None when none
    // of them changed a unit, Some when exactly one did and the others
    // changed nothing, Unknown when only comparing the text with what it
    // was can tell.
    EditChange TextChange() const;

    // Whether any replace rule replaced a match.
    bool AnyMatch() const;
    // Adds `count` matches of `rule`, to its entry if it has one.
    void Add(const ReplaceRule& rule, std::size_t count);
};

}  // namespace morvane
