// A path rule applied to a file's text by the update pass, its refusals
// turned into the file's failure.
#pragma once

#include <string>

#include "backup/FileEntry.h"
#include "model/ReplaceRule.h"
#include "update/RuleEffects.h"

namespace morvane {

// Applies the path rule `rule` to `text` (ApplyPathRule) and adds its matches
// to `effects` when given, with what its edit did to the text. When it cannot, `text` stays as it
// was, `rule` is `effects->failed`, and the file fails: a path or value the rule language refuses
// raises RuleFailed (entry.Path); a document the edit cannot take (not well-formed, declaring
// entities, nesting too deep, or a match that cannot take the edit) raises that failure's own
// number, with the file, the rule's set and Order, the line and column and what is wrong.
void ApplyPathRuleStep(const ReplaceRule& rule, const FileEntry& entry, std::wstring& text,
                       RuleEffects* effects);

}  // namespace morvane
