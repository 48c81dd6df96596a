#include "matcher/BoostPattern.h"

#include <cstdint>

namespace morvane {
namespace {

// Raised inside the translation when the pattern is left to the standard
// library.
struct NotExact {};

bool IsAsciiAlnum(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// Every character the translation writes is plain ASCII alphanumeric or a
// hexadecimal escape, which means the character itself to the engine, inside
// a bracket and out.
void AppendCharacter(std::wstring& out, wchar_t c) {
    if (IsAsciiAlnum(c)) {
        out += c;
        return;
    }
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring digits;
    for (auto value = static_cast<std::uint32_t>(c); digits.empty() || value != 0; value >>= 4) {
        digits.insert(digits.begin(), kDigits[value & 0xF]);
    }
    out += L"\\x{" + digits + L"}";
}

class Translator {
  public:
    Translator(const std::wstring& pattern, bool ignoreCase)
        : p_(pattern), n_(pattern.size()), ignoreCase_(ignoreCase) {}

    std::wstring Run() {
        const bool nullable = Disjunction();
        if (i_ != n_ || nullable) throw NotExact{};
        EndRun();
        if (alternatives_) longestRun_.clear();
        return out_;
    }

    // Whether no match can hold a line break (CR or LF), lookaheads
    // included; then the longest run of plain characters that every match
    // holds, in the order it holds them (empty when there is none).
    bool StaysOnLine() const { return staysOnLine_; }
    const std::wstring& RequiredLiteral() const { return longestRun_; }

  private:
    wchar_t At(std::size_t k) const { return k < n_ ? p_[k] : L'\0'; }
    bool More() const { return i_ < n_; }

    // Each of these answers whether what it read can match the empty string.
    bool Disjunction() {
        bool nullable = Alternative();
        while (More() && p_[i_] == L'|') {
            // Characters of one alternative are not held by a match of
            // another.
            if (depth_ == 0) alternatives_ = true;
            out_ += L'|';
            ++i_;
            nullable = Alternative() || nullable;
        }
        return nullable;
    }

    bool Alternative() {
        bool nullable = true;
        while (More() && p_[i_] != L'|' && p_[i_] != L')') nullable = Term() && nullable;
        return nullable;
    }

    bool IsQuantifierStart(wchar_t c) const {
        return c == L'*' || c == L'+' || c == L'?' || c == L'{';
    }

    // An assertion matches no character; one that is repeated, or that sits
    // inside a lookahead (where the standard library sees the lookahead's
    // start as the text's start), is left alone.
    void Assertion(const wchar_t* spelled, std::size_t length) {
        if (lookaheads_ > 0) throw NotExact{};
        EndRun();
        out_ += spelled;
        i_ += length;
        if (More() && IsQuantifierStart(p_[i_])) throw NotExact{};
    }

    bool Term() {
        const wchar_t c = p_[i_];
        if (c == L'^') {
            Assertion(L"\\A", 1);
            return true;
        }
        if (c == L'$') {
            Assertion(L"\\z", 1);
            return true;
        }
        if (c == L'\\' && (At(i_ + 1) == L'b' || At(i_ + 1) == L'B')) {
            Assertion(At(i_ + 1) == L'b' ? L"\\b" : L"\\B", 2);
            return true;
        }
        if (c == L'(' && At(i_ + 1) == L'?' && (At(i_ + 2) == L'=' || At(i_ + 2) == L'!')) {
            EndRun();
            out_.append(p_, i_, 3);
            i_ += 3;
            ++lookaheads_;
            ++depth_;
            Disjunction();
            --depth_;
            --lookaheads_;
            Close();
            if (More() && IsQuantifierStart(p_[i_])) throw NotExact{};
            return true;
        }
        bool group = false;
        long character = -1;
        const bool nullable = Atom(group, character);
        const bool quantified = More() && IsQuantifierStart(p_[i_]);
        if (character >= 0 && !quantified && depth_ == 0) {
            run_ += static_cast<wchar_t>(character);
        } else {
            EndRun();
        }
        if (!quantified) return nullable;
        const std::uint64_t least = Quantifier();
        if (group && nullable) throw NotExact{};
        return nullable || least == 0;
    }

    void Close() {
        if (!More() || p_[i_] != L')') throw NotExact{};
        out_ += L')';
        ++i_;
    }

    // `character`: the one character a plain atom stands for, else -1.
    bool Atom(bool& group, long& character) {
        const wchar_t c = p_[i_];
        switch (c) {
            case L'(': {
                group = true;
                if (At(i_ + 1) == L'?') {
                    if (At(i_ + 2) != L':') throw NotExact{};
                    out_ += L"(?:";
                    i_ += 3;
                } else {
                    if (lookaheads_ > 0) throw NotExact{};
                    out_ += L'(';
                    ++i_;
                }
                ++depth_;
                const bool nullable = Disjunction();
                --depth_;
                Close();
                return nullable;
            }
            case L'[':
                Bracket();
                return false;
            case L'.':
                // Any character but the four line terminators.
                out_ += L"[^\\x{A}\\x{D}\\x{2028}\\x{2029}]";
                ++i_;
                return false;
            case L'\\':
                character = Escape();
                return false;
            case L'*':
            case L'+':
            case L'?':
            case L'{':
            case L')':
            case L'|':
                throw NotExact{};
            default:
                NoteCharacter(c);
                character = c;
                AppendCharacter(out_, c);
                ++i_;
                return false;
        }
    }

    void EndRun() {
        if (run_.size() > longestRun_.size()) longestRun_ = run_;
        run_.clear();
    }

    static bool IsLineBreak(long c) { return c == 0x0A || c == 0x0D; }

    // A character the pattern matches (itself, or one end of a range).
    void NoteCharacter(long c) {
        if (IsLineBreak(c)) staysOnLine_ = false;
    }

    // Answers the least count. The quantifier is copied as it is: the
    // engine reads "*", "+", "?", "{n}", "{n,}", "{n,m}" and a lazy "?" the
    // same way. A second quantifier right after it (a possessive one to the
    // engine) is left alone.
    std::uint64_t Quantifier() {
        std::uint64_t least = 1;
        const wchar_t c = p_[i_];
        if (c == L'{') {
            const std::size_t close = p_.find(L'}', i_);
            if (close == std::wstring::npos) throw NotExact{};
            least = 0;
            bool digits = false;
            for (std::size_t k = i_ + 1; k < close && p_[k] >= L'0' && p_[k] <= L'9'; ++k) {
                least = least * 10 + static_cast<std::uint64_t>(p_[k] - L'0');
                digits = true;
            }
            if (!digits) throw NotExact{};
            for (std::size_t k = i_ + 1; k < close; ++k) {
                if (!(p_[k] >= L'0' && p_[k] <= L'9') && p_[k] != L',') throw NotExact{};
            }
            out_.append(p_, i_, close + 1 - i_);
            i_ = close + 1;
        } else {
            least = c == L'+' ? 1 : 0;
            out_ += c;
            ++i_;
        }
        if (More() && p_[i_] == L'?') {
            // The standard library makes only part of a lazy counted repeat
            // lazy: it matches otherwise than the engine.
            if (c == L'{') throw NotExact{};
            out_ += L'?';
            ++i_;
        }
        if (More() && IsQuantifierStart(p_[i_])) throw NotExact{};
        return least;
    }

    // A character that an escape stands for, as the standard library reads
    // it, with `i_` after the escape; or -1 for a class escape (\d and the
    // like), which is written out as it is.
    long EscapedCharacter(bool inBracket) {
        const wchar_t e = At(i_ + 1);
        if (i_ + 1 >= n_) throw NotExact{};
        i_ += 2;
        switch (e) {
            case L'd':
            case L'D':
            case L's':
            case L'S':
            case L'w':
            case L'W':
                return -1;
            case L'f':
                return 0x0C;
            case L'n':
                return 0x0A;
            case L'r':
                return 0x0D;
            case L't':
                return 0x09;
            case L'v':
                return 0x0B;
            case L'0':
                return 0;
            case L'b':
                if (!inBracket) throw NotExact{};
                return 0x08;
            case L'c':
                // The standard library takes the letter after "\c" as itself.
                if (i_ >= n_) throw NotExact{};
                return p_[i_++];
            case L'x':
            case L'u': {
                const std::size_t digits = e == L'x' ? 2 : 4;
                long value = 0;
                for (std::size_t k = 0; k < digits; ++k) {
                    const int digit = HexValue(At(i_));
                    if (i_ >= n_ || digit < 0) throw NotExact{};
                    value = value * 16 + digit;
                    ++i_;
                }
                return value;
            }
            default:
                // A back-reference is left alone; any other escaped
                // character stands for itself.
                if (e >= L'1' && e <= L'9') throw NotExact{};
                return e;
        }
    }

    // Answers the character the escape stands for, or -1 for a class.
    long Escape() {
        const wchar_t e = At(i_ + 1);
        const long c = EscapedCharacter(false);
        if (c < 0) {
            // "\s" and the negated classes match line breaks.
            if (e != L'd' && e != L'w') staysOnLine_ = false;
            out_ += L'\\';
            out_ += e;
        } else {
            NoteCharacter(c);
            AppendCharacter(out_, static_cast<wchar_t>(c));
        }
        return c;
    }

    // One item of a bracket: a character (answered), or a class (-1), which
    // is written out here.
    long BracketItem(int& negatedClasses) {
        const wchar_t c = p_[i_];
        if (c == L'[' && (At(i_ + 1) == L':' || At(i_ + 1) == L'.' || At(i_ + 1) == L'=')) {
            if (At(i_ + 1) != L':') throw NotExact{};
            const std::size_t close = p_.find(L":]", i_ + 2);
            if (close == std::wstring::npos) throw NotExact{};
            const std::wstring name = p_.substr(i_ + 2, close - i_ - 2);
            for (const wchar_t letter : name) {
                if (!(letter >= L'a' && letter <= L'z')) throw NotExact{};
            }
            if (ignoreCase_ && (name == L"lower" || name == L"upper")) throw NotExact{};
            // Told apart here only by name: any class but digits and word
            // characters is taken to match line breaks.
            if (name != L"digit" && name != L"alnum" && name != L"alpha" && name != L"xdigit") {
                staysOnLine_ = false;
            }
            out_ += L"[:" + name + L":]";
            i_ = close + 2;
            return -1;
        }
        if (c == L'\\') {
            const wchar_t e = At(i_ + 1);
            const long escaped = EscapedCharacter(true);
            if (escaped < 0) {
                if (e != L'd' && e != L'w') staysOnLine_ = false;
                if (e == L'D' || e == L'S' || e == L'W') ++negatedClasses;
                out_ += L'\\';
                out_ += e;
            }
            return escaped;
        }
        ++i_;
        return c;
    }

    // Ignoring case, the standard library takes a character for a range
    // when its lowercase or its uppercase lies in it; the engine compares
    // lowercases only. Within ASCII that is written out exactly as the
    // range's characters in both cases, since the platform's case mapping
    // takes no unit outside ASCII into it or out of it (the mappings that
    // would, such as the Kelvin sign's or the dotless i's, do not lead back
    // and are not made). Ranges beyond ASCII are left alone.
    void AppendFoldedAsciiRange(wchar_t low, wchar_t high) {
        if (high > 0x7F) throw NotExact{};
        const auto lower = [](wchar_t c) {
            return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
        };
        const auto upper = [](wchar_t c) {
            return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
        };
        for (wchar_t c = 0; c <= 0x7F; ++c) {
            const wchar_t l = lower(c);
            const wchar_t u = upper(c);
            if ((l >= low && l <= high) || (u >= low && u <= high)) AppendCharacter(out_, c);
        }
    }

    void Bracket() {
        ++i_;  // past "["
        const bool negated = At(i_) == L'^';
        if (negated) ++i_;
        // A negated bracket matches line breaks unless it names them both;
        // that is rare enough not to be told.
        if (negated) staysOnLine_ = false;
        if (At(i_) == L']') {
            // "[]" matches no character, "[^]" any character.
            out_ += negated ? L"[\\x{0}-\\x{FFFF}]" : L"[^\\x{0}-\\x{FFFF}]";
            ++i_;
            return;
        }
        out_ += negated ? L"[^" : L"[";
        int negatedClasses = 0;
        bool first = true;
        while (More() && p_[i_] != L']') {
            if (p_[i_] == L'-') {
                // A plain dash only first or last; elsewhere the rules for
                // it differ between the engines.
                if (!first && At(i_ + 1) != L']') throw NotExact{};
                AppendCharacter(out_, L'-');
                ++i_;
                first = false;
                continue;
            }
            const long low = BracketItem(negatedClasses);
            first = false;
            if (low < 0) continue;
            if (At(i_) == L'-' && At(i_ + 1) != L']' && i_ + 1 < n_) {
                ++i_;
                const std::size_t before = out_.size();
                const long high = BracketItem(negatedClasses);
                if (high < 0 || high < low) throw NotExact{};
                if (low <= 0x0D && high >= 0x0A) staysOnLine_ = false;
                out_.resize(before);
                if (ignoreCase_) {
                    AppendFoldedAsciiRange(static_cast<wchar_t>(low), static_cast<wchar_t>(high));
                    continue;
                }
                AppendCharacter(out_, static_cast<wchar_t>(low));
                out_ += L'-';
                AppendCharacter(out_, static_cast<wchar_t>(high));
                continue;
            }
            NoteCharacter(low);
            AppendCharacter(out_, static_cast<wchar_t>(low));
        }
        if (!More() || negatedClasses > 1) throw NotExact{};
        out_ += L']';
        ++i_;
    }

    const std::wstring& p_;
    const std::size_t n_;
    const bool ignoreCase_;
    std::size_t i_ = 0;
    int lookaheads_ = 0;
    int depth_ = 0;  // groups and lookaheads open around the current term
    std::wstring out_;
    bool staysOnLine_ = true;
    bool alternatives_ = false;
    std::wstring run_;         // plain characters read in a row at top level
    std::wstring longestRun_;  // the longest such run so far
};

}  // namespace

std::optional<std::wstring> LineWindowLiteral(const std::wstring& pattern, bool ignoreCase) {
    if (pattern.size() > kMaxBoostPattern) return std::nullopt;
    try {
        Translator translator(pattern, ignoreCase);
        translator.Run();
        if (!translator.StaysOnLine() || translator.RequiredLiteral().empty()) return std::nullopt;
        return translator.RequiredLiteral();
    } catch (const NotExact&) {
        return std::nullopt;
    }
}

std::optional<std::wstring> BoostEnginePattern(const std::wstring& pattern, bool ignoreCase) {
    if (pattern.size() > kMaxBoostPattern) return std::nullopt;
    try {
        return Translator(pattern, ignoreCase).Run();
    } catch (const NotExact&) {
        return std::nullopt;
    }
}

}  // namespace morvane
