#include "matcher/LiteralReplace.h"

#include "matcher/ReplaceFormat.h"
#include "matcher/WordCharacters.h"

#include <algorithm>
#include <optional>

namespace morvane {
namespace {

constexpr std::size_t kNone = std::wstring::npos;

// Finds a literal in a text whose letters are folded a piece at a time, so
// that no folded copy of a large text is ever held whole.
class FoldedFinder {
  public:
    FoldedFinder(const std::wstring& text, const std::wstring& literal, const CaseTable& table)
        : text_(text), table_(table) {
        folded_.reserve(literal.size());
        for (const wchar_t c : literal) folded_ += table.Lower(c);
        span_ = std::max(kPiece, 2 * folded_.size());
    }

    // The first position at or after `from` where the literal is.
    std::size_t Next(std::size_t from) {
        const std::size_t length = folded_.size();
        while (from + length <= text_.size()) {
            if (from < pieceBegin_ || from + length > pieceBegin_ + piece_.size()) Fold(from);
            const std::size_t hit = piece_.find(folded_, from - pieceBegin_);
            if (hit != kNone) return pieceBegin_ + hit;
            const std::size_t pieceEnd = pieceBegin_ + piece_.size();
            if (pieceEnd == text_.size()) return kNone;
            from = pieceEnd - length + 1;
        }
        return kNone;
    }

  private:
    static constexpr std::size_t kPiece = 64 * 1024;

    void Fold(std::size_t from) {
        const std::size_t end = std::min(text_.size(), from + span_);
        piece_.resize(end - from);
        for (std::size_t i = from; i < end; ++i) piece_[i - from] = table_.Lower(text_[i]);
        pieceBegin_ = from;
    }

    const std::wstring& text_;
    const CaseTable& table_;
    std::wstring folded_;
    std::size_t span_ = 0;
    std::wstring piece_;
    std::size_t pieceBegin_ = 0;
};

bool IsWordBoundary(const std::wstring& text, std::size_t at) {
    const bool wordBefore = at > 0 && IsWordUnit(text[at - 1]);
    const bool wordAfter = at < text.size() && IsWordUnit(text[at]);
    return wordBefore != wordAfter;
}

}  // namespace

void ReplaceLiteral(std::wstring& text, const std::wstring& literal, const std::wstring& format,
                    LiteralOptions options, const CaseTable& table) {
    const std::size_t length = literal.size();
    std::optional<FoldedFinder> folded;
    if (!options.matchCase) folded.emplace(text, literal, table);
    const auto next = [&](std::size_t from) {
        return folded ? folded->Next(from) : text.find(literal, from);
    };
    const ReplaceFormat replacement(format, 0);
    const wchar_t* const base = text.data();

    // The matches, each found once: a whole-word rule keeps only those with
    // a word boundary on either side.
    const auto nextMatch = [&](std::size_t from) {
        std::size_t at = next(from);
        while (at != kNone && options.wholeWord &&
               !(IsWordBoundary(text, at) && IsWordBoundary(text, at + length))) {
            at = next(at + 1);
        }
        return at;
    };
    const std::size_t first = nextMatch(0);
    if (first == kNone) return;

    // The result is built in a string of its final size where that size is
    // known beforehand (the replacement does not use "$`" or "$'"): a string
    // that grew as it went could ask for up to twice the text at once, too
    // much for a large file in a 32-bit process. Counting the matches first
    // costs one more search, a fraction of the time the text takes to read.
    std::size_t finalSize = text.size();
    const long long perMatch = replacement.LengthForMatch(length);
    if (perMatch >= 0) {
        std::size_t matches = 0;
        for (std::size_t at = first; at != kNone; at = nextMatch(at + length)) {
            ++matches;
            if (options.firstOnly) break;
        }
        finalSize = text.size() - matches * length + matches * static_cast<std::size_t>(perMatch);
    }

    std::wstring out;
    out.reserve(finalSize);
    bool replaced = false;
    std::size_t copied = 0;  // where the text after the last match begins
    for (std::size_t at = first; at != kNone; at = nextMatch(copied)) {
        replaced = true;
        out.append(text, copied, at - copied);
        const TextSpan match{base + at, base + at + length};
        replacement.AppendTo(out, TextSpan{base + copied, base + at},
                             TextSpan{base + at + length, base + text.size()},
                             [&match](std::size_t) { return match; });
        copied = at + length;
        if (options.firstOnly) break;
    }
    if (!replaced) return;
    out.append(text, copied, kNone);
    text.swap(out);
}

}  // namespace morvane
