// The replacement text of a rule, read as the standard library reads an
// ECMAScript format string: "$&" the match, "$`" the text between the
// previous match (or the start) and this one, "$'" the text after the match,
// "$$" one dollar sign, "$n" and "$nn" group n (nothing when the expression
// has no such group or the group took no part), and any other dollar sign as
// it is. Read once, applied to every match.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace morvane {

// A part of the text: [first, last), or nothing (first null) for a group that
// took no part in the match.
struct TextSpan {
    const wchar_t* first = nullptr;
    const wchar_t* last = nullptr;
};

class ReplaceFormat {
  public:
    // Reads `format` for an expression with `groups` capturing groups. Digits
    // are told apart as the library tells them: by the character-type facet
    // of the global locale, each worth its ASCII value (or -1, for a digit
    // outside ASCII where the runtime counts those as digits).
    ReplaceFormat(const std::wstring& format, std::size_t groups);

    // Appends the replacement of one match to `out`. `groupAt(n)` gives the
    // TextSpan of group n (0: the whole match); `before` is what "$`" stands
    // for, `after` what "$'" stands for.
    template <typename GroupAt>
    void AppendTo(std::wstring& out, TextSpan before, TextSpan after, GroupAt&& groupAt) const {
        for (const Piece& piece : pieces_) {
            TextSpan span;
            switch (piece.kind) {
                case Piece::Text:
                    out.append(format_, piece.begin, piece.length);
                    continue;
                case Piece::Group:
                    span = groupAt(piece.begin);
                    break;
                case Piece::Before:
                    span = before;
                    break;
                case Piece::After:
                    span = after;
                    break;
            }
            if (span.first != nullptr) out.append(span.first, span.last);
        }
    }

    // The length of the replacement of a match of `matchLength` units in an
    // expression without groups, when that length does not depend on where
    // the match lies (no "$`" or "$'"); else -1.
    long long LengthForMatch(std::size_t matchLength) const;

    // The group numbers the format names with $n and $nn, in the order they
    // occur, also those above the expression's groups (which give nothing);
    // "$&" is the whole match, not a group reference, and is not listed.
    const std::vector<std::size_t>& ReferencedGroups() const { return referenced_; }

  private:
    struct Piece {
        enum Kind { Text, Group, Before, After } kind;
        std::size_t begin;   // Text: offset in format_; Group: its number
        std::size_t length;  // Text: its length
    };

    void AddText(std::size_t begin, std::size_t length);

    std::wstring format_;
    std::vector<Piece> pieces_;
    std::vector<std::size_t> referenced_;
};

}  // namespace morvane
