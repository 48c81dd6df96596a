#include "matcher/ReplaceFormat.h"

#include <locale>

namespace morvane {
namespace {

// The value of a digit as the library's traits give it: a digit outside
// ASCII cannot be read as a number and is worth -1.
long DigitValue(wchar_t c) { return c >= L'0' && c <= L'9' ? c - L'0' : -1; }

}  // namespace

ReplaceFormat::ReplaceFormat(const std::wstring& format, std::size_t groups) : format_(format) {
    const auto& ctype = std::use_facet<std::ctype<wchar_t>>(std::locale());
    const auto isDigit = [&ctype](wchar_t c) { return ctype.is(std::ctype_base::digit, c); };
    const std::size_t size = format_.size();
    std::size_t textBegin = 0;
    std::size_t i = 0;
    while (i < size) {
        if (format_[i] != L'$') {
            ++i;
            continue;
        }
        AddText(textBegin, i - textBegin);
        ++i;  // past the dollar sign
        if (i == size) {
            AddText(i - 1, 1);
        } else if (format_[i] == L'$') {
            AddText(i, 1);
            ++i;
        } else if (format_[i] == L'&') {
            pieces_.push_back({Piece::Group, 0, 0});
            ++i;
        } else if (format_[i] == L'`') {
            pieces_.push_back({Piece::Before, 0, 0});
            ++i;
        } else if (format_[i] == L'\'') {
            pieces_.push_back({Piece::After, 0, 0});
            ++i;
        } else if (isDigit(format_[i])) {
            long number = DigitValue(format_[i++]);
            if (i < size && isDigit(format_[i])) number = number * 10 + DigitValue(format_[i++]);
            if (number >= 0) referenced_.push_back(static_cast<std::size_t>(number));
            if (number >= 0 && static_cast<std::size_t>(number) <= groups) {
                pieces_.push_back({Piece::Group, static_cast<std::size_t>(number), 0});
            }
        } else {
            // The dollar sign stands for itself; what follows it is read on.
            AddText(i - 1, 1);
        }
        textBegin = i;
    }
    AddText(textBegin, size - textBegin);
}

void ReplaceFormat::AddText(std::size_t begin, std::size_t length) {
    if (length == 0) return;
    if (!pieces_.empty() && pieces_.back().kind == Piece::Text &&
        pieces_.back().begin + pieces_.back().length == begin) {
        pieces_.back().length += length;
        return;
    }
    pieces_.push_back({Piece::Text, begin, length});
}

long long ReplaceFormat::LengthForMatch(std::size_t matchLength) const {
    long long length = 0;
    for (const Piece& piece : pieces_) {
        switch (piece.kind) {
            case Piece::Text:
                length += static_cast<long long>(piece.length);
                break;
            case Piece::Group:
                if (piece.begin == 0) length += static_cast<long long>(matchLength);
                break;
            case Piece::Before:
            case Piece::After:
                return -1;
        }
    }
    return length;
}

}  // namespace morvane
