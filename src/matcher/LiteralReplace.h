// The replace of a plain-text rule, without a regular expression: the text
// is searched for the literal (its letters folded through the case table
// unless the case must match), a whole-word rule keeps only the matches with
// a word boundary on either side, as "\b" tells them, and each match is
// replaced by the rule's format. The result is the one the expression built
// from the escaped literal gives.
#pragma once

#include "matcher/CaseTable.h"

#include <string>

namespace morvane {

struct LiteralOptions {
    bool matchCase = false;
    bool wholeWord = false;
    bool firstOnly = false;
};

// Replaces in `text` the occurrences of `literal` (not empty) from left to
// right without overlapping by `format` (the ECMAScript replacement syntax).
// Raises CaseMappingFailed when letters must be folded and the platform
// refuses to map them, and std::bad_alloc; `text` is then unchanged.
void ReplaceLiteral(std::wstring& text, const std::wstring& literal, const std::wstring& format,
                    LiteralOptions options, const CaseTable& table);

}  // namespace morvane
