// Whether a rule's pattern works with the install-time engine, and what a
// replacement refers to.
#pragma once

#include <string>
#include <vector>

namespace morvane::tool {

struct PatternVerdict {
    bool compiles = false;
    // Why not, in the regular-expression library's words, or the engine's
    // limit that refuses it.
    std::wstring reason;
    // The pattern's capturing groups, when it compiles.
    unsigned groups = 0;
};

// Whether `pattern` (an ECMAScript regular expression as the engine builds
// it from a rule) compiles as the installation compiles it, with the
// engine's traits and limits, with or without matching case.
PatternVerdict CheckPattern(const std::wstring& pattern, bool matchCase);

// The group numbers that `format`, an ECMAScript replacement, refers to with
// $n or $nn (two digits are always taken together, as the engine reads them;
// $$, $&, $` and $' name no group).
std::vector<unsigned> ReferencedGroups(const std::wstring& format);

}  // namespace morvane::tool
