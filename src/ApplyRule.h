// How the update pass applies a set's rules to a file's text.
#pragma once

#include "FileEntry.h"
#include "FileSet.h"
#include "UpdateRule.h"

#include <string>

namespace morvane {

// Applies `rule` by its Kind: 0 as a ContentRule (with `entry` and
// `existed`, whether the file was there when its update began), 1 as a
// ReplaceRule. A rule of any other kind, or one whose type is not of the kind
// it reports (a bare UpdateRule), is skipped and gives true. Answers what the
// rule's Apply answers: false means the file failed.
bool ApplyRule(const UpdateRule& rule, FileEntry& entry, bool existed, std::wstring& text);

// Applies the rules of `set` to `text` in ascending Order (SortedRules), each
// by ApplyRule, and stops at the first that fails: false then, with `text` as
// the rules before it left it. True when every rule succeeded.
bool ApplyRules(const FileSet& set, FileEntry& entry, bool existed, std::wstring& text);

}  // namespace morvane
