// Whether a rule's regular expression would put its replacement in between
// every two characters of a file. An expression that can match the empty
// text anywhere (a misspelt property that formats to nothing, "q*", "(x)?")
// matches between each character and the next, so that "v=old" becomes
// "XvX=XoXlXdX". Such a rule is refused before it touches a file; the update
// pass and the author's tool ask the same question here.
#pragma once

#include <string>

#include "matcher/RuleMatcher.h"

namespace morvane {

// Whether the ECMAScript `pattern`, matched as a rule matches it with
// `options` (enclosed in "\b" with wholeWord; letters of every script in
// either case unless matchCase), matches the empty text at every position of
// a probe text of letters, digits, spaces, punctuation and line breaks.
// Expressions that match the empty text only at some places ("^", "$",
// "\b", a lookahead) do not. False for a pattern that does not compile
// (PatternProblem tells why) and when the check cannot be finished (no
// thread, no memory, a match past its limits). Never raises.
bool MatchesEmptyEverywhere(const std::wstring& pattern, MatchFlags options) noexcept;

}  // namespace morvane
