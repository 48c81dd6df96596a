// Whether a text may be the regular expression of a rule, asked the way the
// update pass asks it when it applies the rule: compiled by the standard
// library with the engine's traits and case folding, within the engine's
// limits. For tools that check a package's rules before it is installed.
#pragma once

#include <cstddef>
#include <string>

#include "text/CaseTable.h"

namespace morvane {

// Empty when `pattern` compiles as a rule's expression (case-insensitive
// unless `matchCase`); otherwise why not, in the library's words (the
// message of its regular-expression error) or, for a pattern refused before
// it is compiled, in ours. A pattern that passes here may still fail on a
// given text, past the step or stack limits of the match. Never raises.
std::wstring PatternProblem(const std::wstring& pattern, bool matchCase);

// What CheckRulePattern found: why the pattern is refused (empty when it
// compiles), and the number of its capturing groups when it compiles.
struct PatternCheckResult {
    std::wstring problem;
    std::size_t groups = 0;
};

// PatternProblem, with the capturing groups of a pattern that compiles, as
// the compiled expression counts them (letter case does not change them).
// Never raises.
PatternCheckResult CheckRulePattern(const std::wstring& pattern, bool matchCase);

}  // namespace morvane
