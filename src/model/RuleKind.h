// Which kind of rule a row of the rules table is, decided by its Options
// alone: the loader builds the rule by it and the tool checks a package's
// rows by it, so the two can never tell a row apart differently.
#pragma once

#include <cstdint>

#include "actiondata/ActionDataSchema.h"

namespace morvane {

// The values UpdateRule::Kind returns. The engine applies a rule by its kind
// and skips any other value.
struct RuleKind {
    static constexpr int Content = 0;
    static constexpr int Replace = 1;
};

// The Options bits that make a row a whole-file rule.
inline constexpr std::int32_t kContentRuleBits =
    RuleOption::CreateIfMissing | RuleOption::AppendText;

// RuleKind::Content when `options` has CreateIfMissing or AppendText (the
// rule creates a missing file, appends to a file, or with ReplaceContent
// replaces its whole text); RuleKind::Replace, a find and replace, otherwise.
// ReplaceContent alone makes no whole-file rule.
constexpr int RuleKindOf(std::int32_t options) {
    return (options & kContentRuleBits) != 0 ? RuleKind::Content : RuleKind::Replace;
}

}  // namespace morvane
