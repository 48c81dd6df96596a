// Which kind of rule a row of the rules table is, decided by its Options
// alone: the loader builds the rule by it and the tool checks a package's
// rows by it, so the two can never tell a row apart differently.
#pragma once

#include <cstdint>

#include "actiondata/ActionDataSchema.h"

namespace morvane {

// The kinds of rule a row can be. A rule object's own kind is its type
// (UpdateRule::AsKind); this names the kind of a row before a rule is built.
enum class RuleKind {
    Content,  // a whole-file rule: creates, appends to or replaces a file's text
    Replace,  // a find and replace (plain text, an expression or a path)
};

// The Options bits that make a row a whole-file rule.
inline constexpr std::int32_t kContentRuleBits =
    RuleOption::CreateIfMissing | RuleOption::AppendText;

// Content when `options` has CreateIfMissing or AppendText; Replace
// otherwise. ReplaceContent alone makes no whole-file rule.
constexpr RuleKind RuleKindOf(std::int32_t options) {
    return (options & kContentRuleBits) != 0 ? RuleKind::Content : RuleKind::Replace;
}

}  // namespace morvane
