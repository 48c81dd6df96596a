// How the update pass applies a set's rules to a file's text.
#pragma once

#include "backup/FileEntry.h"
#include "model/FileSet.h"
#include "model/ReplaceRule.h"
#include "model/UpdateRule.h"
#include "update/RuleEffects.h"

#include <cstddef>
#include <string>
#include <vector>

namespace morvane {

// Applies `rule` to `text` as its kind does: a ContentRule with `entry` and
// `existed` (whether the file was there when its update began), a
// ReplaceRule by its FindMode. When the rule fails, or is Refused, the file
// fails: raises RuleFailed (entry.Path), `text` as the rule found it; when
// its result cannot be held in memory beside the text, RuleTooLarge. A rule
// of the Path mode fails the file as ApplyPathRuleStep says. With `effects`,
// what the rule did is added there (its matches, an append, a whole new
// text; the rule itself as `failed` when it failed).
void ApplyRule(const UpdateRule& rule, FileEntry& entry, bool existed, std::wstring& text,
               RuleEffects* effects = nullptr);

// Applies the rules of `set` to `text` in ascending Order (SortedRules), each
// by ApplyRule, and stops at the first that fails: it raises then, with
// `text` as the rules before it left it.
void ApplyRules(const FileSet& set, FileEntry& entry, bool existed, std::wstring& text,
                RuleEffects* effects = nullptr);

// The rules ApplyRulesBeforeStream left for the text to go through as it is
// written.
struct RulesLeft {
    std::vector<const ReplaceRule*> rules;
    // Whether a rule was applied to the text before them.
    bool afterOthers = false;
};

// Applies the rules of `set` as ApplyRules does, but stops before the
// streamable rules that end the list (AsStreamableRule, StreamedRules.h) when
// the text they would begin on has more than `limit` units: those are put in
// `left`, in order, unapplied. `left` is empty when every rule was applied.
void ApplyRulesBeforeStream(const FileSet& set, FileEntry& entry, bool existed, std::wstring& text,
                            std::size_t limit, RulesLeft& left, RuleEffects* effects = nullptr);

}  // namespace morvane
