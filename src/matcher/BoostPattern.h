// Which ECMAScript patterns the fast expression engine can take, and how it
// must be told them. The engine reads a Perl-like syntax in which many
// characters and escapes mean something else ("." also stops at U+0085 and
// form feed there, "\v" is a class, "[]" and "[^]" open a bracket that holds
// "]", "\0" starts an octal number, "\cX", "\uXXXX" and letter escapes such
// as "\A", "\Z", "\G", "\Q" have meanings of their own), so the pattern is
// read here as the standard library reads it and written out again with
// every character, class and anchor spelled so that it means the same to the
// engine. What cannot be written exactly, and what the two engines are
// known to match differently even when written alike, is left to the
// standard library: back-references; a repeated group that can match the
// empty string; any pattern that can match the empty string (the two move
// on differently after an empty match); a case-insensitive range beyond ASCII or
// [:lower:]/[:upper:] class; an anchor, "\b" or group inside a lookahead; a
// lazy counted repeat ("{1,3}?", which the standard library makes lazy only
// in part); a repeat of a repeat; two negated classes in one bracket; collating elements
// and equivalence classes; and patterns longer than kMaxBoostPattern.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace morvane {

inline constexpr std::size_t kMaxBoostPattern = 256;

// `pattern` (one the standard library accepts) in the fast engine's syntax
// with the same meaning, or nothing when it is left to the standard library.
// `ignoreCase`: the pattern matches letters in either case.
std::optional<std::wstring> BoostEnginePattern(const std::wstring& pattern, bool ignoreCase);

// For a pattern BoostEnginePattern takes, whose matches can hold no line break
// (CR or LF; lookaheads included) and all hold one run of plain characters
// (outside any group, alternative or repeat): the longest such run, so that
// only the lines holding it need be searched. Nothing otherwise.
std::optional<std::wstring> LineWindowLiteral(const std::wstring& pattern, bool ignoreCase);

}  // namespace morvane
