// The regular-expression replace of the update rules, made safe for any
// pattern over any text: the standard library's matcher recurses per
// character and can backtrack without end, so the replace runs on a stack
// sized for the text and within stack and step limits. What cannot finish
// within them fails; nothing overflows.
#pragma once

#include <string>

namespace morvane {

struct RegexReplaceOptions {
    bool matchCase = false;  // false: letters of every script match either case
    bool firstOnly = false;  // replace the first match only
};

// Replaces in `text` the matches of the ECMAScript `pattern`, from left to
// right without overlapping, by `format` (the ECMAScript replacement syntax:
// $n, $&, $`, $', $$). Answers true when the replace ran to its end; false,
// with `text` unchanged, when the pattern is not a valid expression, the
// match would need more stack or steps than it may take, no thread with the
// stack could be started, or the platform's case mapping is not available.
bool ReplaceMatches(std::wstring& text, const std::wstring& pattern, const std::wstring& format,
                    RegexReplaceOptions options);

}  // namespace morvane
