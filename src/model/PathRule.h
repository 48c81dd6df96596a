// Replace rules whose FindPattern is a path (FindMode::Path):
// what they ask of a document, and their edit of a file's text.
#pragma once

#include <cstddef>
#include <string>

#include "model/ReplaceRule.h"
#include "structured/StructuredEdit.h"

namespace morvane {

// The edit the rule's row describes: its path, value, action (DeletePath,
// else CreatePath, else a set), FirstOnly and JsonText.
StructuredEdit PathEditOf(const ReplaceRule& rule);

// Applies the path rule to `text` and returns how many values it set,
// created or deleted. Raises StructuredFailure (InvalidPath also for a row
// with both path bits, or with both CreatePath and DeletePath), with `text`
// unchanged. With `change`, what the edit did to the text is put there.
std::size_t ApplyPathRule(const ReplaceRule& rule, std::wstring& text,
                          EditChange* change = nullptr);

}  // namespace morvane
