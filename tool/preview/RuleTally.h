// How many matches each replace rule of a set made in a pass, and in how
// many of the set's files: what preview prints under a set, and what lint
// looks at for a rule that matches nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "preview/PreviewTarget.h"

namespace morvane::tool {

struct RuleTally {
    std::int32_t order = 0;
    std::size_t matches = 0;  // over all of the set's files
    std::size_t files = 0;    // the files with at least one match
};

// Each replace rule of the set, in Order, as the pass told of it.
std::vector<RuleTally> TallyRules(const PreviewSetReport& set);

}  // namespace morvane::tool
