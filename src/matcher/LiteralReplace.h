// The replace of a plain-text rule, without a regular expression: the text
// is searched for the literal (its letters folded through the case table
// unless the case must match), a whole-word rule keeps only the matches with
// a word boundary on either side, as "\b" tells them, and each match is
// replaced by the rule's format. The result is the one the expression built
// from the escaped literal gives.
#pragma once

#include "matcher/LiteralSearch.h"
#include "matcher/MatchFlags.h"
#include "matcher/ReplaceFormat.h"
#include "textfile/TextPieces.h"

#include <cstddef>
#include <string>

namespace morvane {

// One plain-text replace over a text given whole or a piece at a time; the
// result goes to `out` as it is made. Given in pieces, it holds back only the
// last units of each piece, where a match may still begin (one more for a
// whole-word rule, whose boundary after a match needs the next unit), so a
// replace of any length holds no more than a piece beside its input. The
// result is the same however the text is cut. Its calls raise
// CaseMappingFailed when letters must be folded and the platform refuses to
// map them, and std::bad_alloc.
class LiteralReplacer final : public TextSink {
  public:
    // `literal` must not be empty; `table` must outlive the replacer.
    LiteralReplacer(const std::wstring& literal, const std::wstring& format, MatchFlags options,
                    const CaseTable& table, TextSink& out);

    // Whether the format can be applied to a text given in pieces: it uses
    // neither "$`" nor "$'", which stand for text that has already gone on
    // or has not come yet.
    bool TakesPieces() const { return takesPieces_; }

    // The next piece of the text; only when TakesPieces. False when `out`
    // stopped the text, or the format needs the whole text.
    bool Append(const wchar_t* units, std::size_t count) override;
    // The end of a text given in pieces: what was held back is searched and
    // passed on. False when `out` stopped the text.
    bool Finish();

    // The whole text at once, for any format; instead of Append and Finish.
    bool ReplaceWhole(const wchar_t* units, std::size_t count);

    // Whether a match was replaced.
    bool Replaced() const { return replaced_; }
    // How many matches were replaced so far.
    std::size_t Matches() const { return matches_; }

  private:
    std::size_t Scan(const wchar_t* window, std::size_t count, bool last, bool& ok);
    bool IsWholeWord(const wchar_t* window, std::size_t count, std::size_t at) const;

    std::wstring literal_;  // folded when the case need not match
    LiteralSearch search_;
    ReplaceFormat format_;
    MatchFlags options_;
    TextSink& out_;
    bool takesPieces_;

    std::wstring held_;       // units of the text not passed on yet
    bool hasBefore_ = false;  // whether a unit came before held_
    wchar_t before_ = L'\0';  // that unit, for the word test
    bool replaced_ = false;
    std::size_t matches_ = 0;
    std::wstring replacement_;  // one match's replacement, reused
};

// Replaces in `text` the occurrences of `literal` (not empty) from left to
// right without overlapping by `format` (the ECMAScript replacement syntax).
// Raises CaseMappingFailed when letters must be folded and the platform
// refuses to map them, and std::bad_alloc; `text` is then unchanged. When it
// returns, `matches` (when given) holds the number of matches replaced.
void ReplaceLiteral(std::wstring& text, const std::wstring& literal, const std::wstring& format,
                    MatchFlags options, const CaseTable& table, std::size_t* matches = nullptr);

}  // namespace morvane
