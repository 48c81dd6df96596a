// How the update pass applies one rule of a set to a file's text.
#pragma once

#include "FileEntry.h"
#include "UpdateRule.h"

#include <string>

namespace morvane {

// Applies `rule` by its Kind: 0 as a ContentRule (with `entry`), 1 as a
// ReplaceRule. A rule of any other kind, or one whose type is not of the kind
// it reports (a bare UpdateRule), is skipped and gives true. Answers what the
// rule's Apply answers: false means the file failed.
bool ApplyRule(const UpdateRule& rule, FileEntry& entry, std::wstring& text);

}  // namespace morvane
