// The replace a find-and-replace rule makes, by the fastest way that gives
// the standard library's result: a plain search for plain text, and for a
// regular expression the fast engine where the pattern means the same to it,
// else the guarded standard library, which also decides which patterns are
// valid at all.
#pragma once

#include "matcher/EngineCounts.h"
#include "matcher/MatchFlags.h"
#include "text/CaseTable.h"

#include <cstddef>
#include <string>

namespace morvane {

// Replaces the occurrences of the plain text `literal` (not empty) in
// `text` by `format` (the ECMAScript replacement syntax). Answers false, with
// `text` unchanged, when letters must be folded and the platform's case
// mapping is not available. On true, `matches` (when given) holds the
// number of matches replaced. Raises std::bad_alloc when memory runs out,
// which is no fault of the rule; nothing else. Each of these counts the
// engine it replaced with in `engines`, when given.
bool ReplacePlainText(std::wstring& text, const std::wstring& literal, const std::wstring& format,
                      MatchFlags options, const CaseTable& table, std::size_t* matches = nullptr,
                      EngineCounts* engines = nullptr);

// Replaces the matches of the ECMAScript `pattern` in `text` by `format`;
// with wholeWord the pattern is enclosed in "\b" first. The pattern is
// compiled for this call alone; CompiledPattern keeps it for many texts. Answers false, with
// `text` unchanged, when the pattern is not a valid expression or the match
// cannot finish within its limits (see ReplaceMatches). On true, `matches`
// (when given) holds the number of matches replaced. Raises std::bad_alloc
// when memory runs out, which is no fault of the pattern; nothing else.
bool ReplaceExpression(std::wstring& text, const std::wstring& pattern, const std::wstring& format,
                       MatchFlags options, const CaseTable& table, std::size_t* matches = nullptr,
                       EngineCounts* engines = nullptr);

}  // namespace morvane
