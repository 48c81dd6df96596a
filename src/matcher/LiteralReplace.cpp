#include "matcher/LiteralReplace.h"

#include "matcher/WordCharacters.h"

#include <algorithm>
#include <string_view>

namespace morvane {
namespace {

constexpr std::size_t kNone = std::wstring::npos;
// Units of a piece joined at a time to the units held back from the one
// before, so that a large piece is never copied whole.
constexpr std::size_t kJoinedPiece = 64 * 1024;

std::wstring Folded(const std::wstring& literal, bool matchCase, const CaseTable& table) {
    if (matchCase) return literal;
    std::wstring folded;
    folded.reserve(literal.size());
    for (const wchar_t c : literal) folded += table.Lower(c);
    return folded;
}

// Counts the units of a text and keeps nothing.
class CountingSink final : public TextSink {
  public:
    bool Append(const wchar_t*, std::size_t count) override {
        length_ += count;
        return true;
    }
    std::size_t Length() const { return length_; }

  private:
    std::size_t length_ = 0;
};

}  // namespace

LiteralReplacer::LiteralReplacer(const std::wstring& literal, const std::wstring& format,
                                 MatchFlags options, const CaseTable& table, TextSink& out)
    : literal_(Folded(literal, options.matchCase, table)),
      search_(literal_, options.matchCase, table),
      format_(format, 0),
      options_(options),
      out_(out),
      takesPieces_(format_.LengthForMatch(literal.size()) >= 0) {}

bool LiteralReplacer::Append(const wchar_t* units, std::size_t count) {
    if (!TakesPieces()) return false;
    while (count > 0) {
        bool ok = true;
        if (held_.empty()) {
            const std::size_t kept = Scan(units, count, false, ok);
            if (!ok) return false;
            held_.assign(units + kept, count - kept);
            return true;
        }
        const std::size_t joined = std::min(count, kJoinedPiece);
        held_.append(units, joined);
        units += joined;
        count -= joined;
        const std::size_t kept = Scan(held_.data(), held_.size(), false, ok);
        if (!ok) return false;
        held_.erase(0, kept);
    }
    return true;
}

bool LiteralReplacer::Finish() {
    if (held_.empty()) return true;
    bool ok = true;
    Scan(held_.data(), held_.size(), true, ok);
    held_.clear();
    return ok;
}

bool LiteralReplacer::ReplaceWhole(const wchar_t* units, std::size_t count) {
    bool ok = true;
    Scan(units, count, true, ok);
    return ok;
}

// Replaces the matches that lie wholly in the window and can be decided
// there, passes on the text before them and between them, and answers where
// the units begin that must wait for the next piece (`count` when `last`).
// "$`" and "$'" are given the window's text; only a whole text given at once
// makes that the text they stand for.
std::size_t LiteralReplacer::Scan(const wchar_t* window, std::size_t count, bool last, bool& ok) {
    const std::size_t length = literal_.size();
    const bool done = options_.firstOnly && replaced_;
    std::size_t passed = 0;  // units of the window passed on
    for (std::size_t from = 0; !done;) {
        const std::size_t at = search_.Find(window, count, from);
        if (at == kNone) break;
        if (options_.wholeWord) {
            // The boundary after a match at the window's end needs the unit
            // that comes next.
            if (at + length == count && !last) break;
            if (!IsWholeWord(window, count, at)) {
                from = at + 1;
                continue;
            }
        }
        replacement_.clear();
        const TextSpan match{window + at, window + at + length};
        format_.AppendTo(replacement_, TextSpan{window + passed, window + at},
                         TextSpan{window + at + length, window + count},
                         [&match](std::size_t) { return match; });
        if ((at > passed && !out_.Append(window + passed, at - passed)) ||
            (!replacement_.empty() && !out_.Append(replacement_.data(), replacement_.size()))) {
            ok = false;
            return count;
        }
        replaced_ = true;
        ++matches_;
        passed = at + length;
        from = passed;
        if (options_.firstOnly) break;
    }
    // A match may still begin in the last units (length - 1 of them, one
    // more for the boundary after a whole-word match) unless the text ends
    // here or nothing more is replaced.
    std::size_t kept = count;
    if (!last && !(options_.firstOnly && replaced_)) {
        const std::size_t tail = length - 1 + (options_.wholeWord ? 1 : 0);
        kept = count > tail ? std::max(passed, count - tail) : passed;
    }
    if (kept > passed && !out_.Append(window + passed, kept - passed)) {
        ok = false;
        return count;
    }
    if (kept > 0) {
        before_ = window[kept - 1];
        hasBefore_ = true;
    }
    return kept;
}

// Whether the match at `at` has a word boundary on either side, as "\b"
// tells them: a word unit on one side and none (or the text's edge) on the
// other.
bool LiteralReplacer::IsWholeWord(const wchar_t* window, std::size_t count, std::size_t at) const {
    const std::size_t end = at + literal_.size();
    const bool wordBefore = at > 0 ? IsWordUnit(window[at - 1]) : hasBefore_ && IsWordUnit(before_);
    const bool wordAfter = end < count && IsWordUnit(window[end]);
    return wordBefore != IsWordUnit(window[at]) && IsWordUnit(window[end - 1]) != wordAfter;
}

void ReplaceLiteral(std::wstring& text, const std::wstring& literal, const std::wstring& format,
                    MatchFlags options, const CaseTable& table, std::size_t* matches) {
    if (matches != nullptr) *matches = 0;
    // The result is built in a string of its final size where that size is
    // known beforehand (the replacement does not use "$`" or "$'"): a string
    // that grew as it went could ask for up to twice the text at once, too
    // much for a large file in a 32-bit process. Counting first costs one
    // more search, a fraction of the time the text takes to read.
    std::wstring out;
    CountingSink counted;
    LiteralReplacer counter(literal, format, options, table, counted);
    if (counter.TakesPieces()) {
        counter.ReplaceWhole(text.data(), text.size());
        if (!counter.Replaced()) return;
        out.reserve(counted.Length());
    }
    StringSink sink(out);
    LiteralReplacer replacer(literal, format, options, table, sink);
    replacer.ReplaceWhole(text.data(), text.size());
    if (!replacer.Replaced()) return;
    text.swap(out);
    if (matches != nullptr) *matches = replacer.Matches();
}

}  // namespace morvane
