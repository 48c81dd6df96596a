// The name a misspelt one was probably meant to be, for lint's "did you mean".
#pragma once

#include <set>
#include <string>

namespace morvane::tool {

// The name of `names` nearest to `name`: one that differs from it only in
// letter case, else one at the smallest edit distance (a character inserted,
// deleted or replaced; letters compared case aside) when that distance is
// at most a third of the name's length (rounded down) and at most 2. The
// first such name in `names`' order; empty when none is that near. `name`
// itself is never the answer.
std::wstring NearestName(const std::wstring& name, const std::set<std::wstring>& names);

}  // namespace morvane::tool
