// A path rule applied to a file's text by the update pass, its refusals
// turned into the file's failure.
#pragma once

#include <string>

#include "backup/FileEntry.h"
#include "model/ReplaceRule.h"
#include "update/RuleEffects.h"

namespace morvane {

// Applies the path rule `rule` to `text` (ApplyPathRule) and adds its matches
// to `effects` when given. When it cannot, `text` stays as it was, `rule` is
// `effects->failed`, and the file fails: a path or value the rule language
// refuses raises 4159 (entry.Path); a document that is not well-formed, that
// declares entities, that nests too deep or whose match cannot take the
// edit raises 4150, 4151, 4152 or 4153 with the file, the rule's set and
// Order, the line and column and what is wrong.
void ApplyPathRuleStep(const ReplaceRule& rule, const FileEntry& entry, std::wstring& text,
                       RuleEffects* effects);

}  // namespace morvane
