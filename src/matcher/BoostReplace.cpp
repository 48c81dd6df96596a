// The engine keeps its backtracking state in blocks of 4 KiB and gives up
// past a number of them. Its default (1024 blocks, 4 MiB) stops a repeated
// group over a few tens of thousands of characters; this lets one run over
// a text of 4 million units (some 50 bytes of state a character in a 32-bit
// process, twice that in a 64-bit one). Blocks are taken only as the match
// needs them and given back when it ends.
#define BOOST_REGEX_MAX_BLOCKS (sizeof(void*) == 4 ? 65536 : 131072)

#include "matcher/BoostReplace.h"

#include "matcher/BoostEngineTraits.h"
#include "matcher/LiteralSearch.h"
#include "matcher/ReplaceFormat.h"

#include <boost/regex.hpp>

#include <new>
#include <optional>
#include <stdexcept>

namespace morvane {
namespace {

using Regex = boost::basic_regex<wchar_t, BoostEngineTraits>;
using Match = boost::match_results<const wchar_t*>;
using Flags = boost::regex_constants::match_flag_type;

bool IsLineBreak(wchar_t c) { return c == L'\n' || c == L'\r'; }

// Where the next match is looked for: the whole rest of the text, or only
// the lines that hold the literal every match holds.
class MatchFinder {
  public:
    MatchFinder(const wchar_t* begin, const wchar_t* end, const Regex& regex,
                const std::wstring& lineLiteral, bool ignoreCase, const CaseTable& table)
        : begin_(begin), end_(end), regex_(regex) {
        if (lineLiteral.empty()) return;
        literal_ = lineLiteral;
        if (ignoreCase) {
            for (wchar_t& c : literal_) c = table.Lower(c);
        }
        lines_.emplace(literal_, !ignoreCase, table);
    }

    // The first match that begins at or after `from`.
    bool Next(const wchar_t* from, Match& match) const {
        if (!lines_) return Search(from, end_, match);
        // A match holds no line break and holds the literal, so it lies on
        // a line that holds the literal at or after `from`. Searched alone,
        // a line still shows the engine the unit before it, and its end
        // counts as the text's end only where the text ends there; a line
        // break is nothing any part of the pattern matches, so the line's
        // end turns away every step that would go past it, as the break
        // would.
        const wchar_t* searchFrom = from;
        for (;;) {
            const std::size_t at = lines_->Find(begin_, static_cast<std::size_t>(end_ - begin_),
                                                static_cast<std::size_t>(searchFrom - begin_));
            if (at == std::wstring::npos) return false;
            const wchar_t* lineStart = begin_ + at;
            while (lineStart > searchFrom && !IsLineBreak(lineStart[-1])) --lineStart;
            const wchar_t* lineEnd = begin_ + at + literal_.size();
            while (lineEnd < end_ && !IsLineBreak(*lineEnd)) ++lineEnd;
            if (Search(lineStart, lineEnd, match)) return true;
            searchFrom = lineEnd;
        }
    }

  private:
    bool Search(const wchar_t* from, const wchar_t* to, Match& match) const {
        // Past the start, the character before the search is there for
        // "\b" to look at, and "\A" still means the text's start; short of
        // the text's end, "\z" does not match at `to`.
        Flags flags = from != begin_ ? boost::regex_constants::match_prev_avail
                                     : boost::regex_constants::match_default;
        if (to != end_) flags = flags | boost::regex_constants::match_not_eob;
        return boost::regex_search(from, to, match, regex_, flags, begin_);
    }

    const wchar_t* const begin_;
    const wchar_t* const end_;
    const Regex& regex_;
    std::wstring literal_;
    std::optional<LiteralSearch> lines_;
};

}  // namespace

struct BoostExpression::Compiled {
    Regex regex;
};

BoostExpression::BoostExpression(std::wstring enginePattern, bool ignoreCase,
                                 const CaseTable& table)
    : pattern_(std::move(enginePattern)), ignoreCase_(ignoreCase), table_(table) {}

BoostExpression::~BoostExpression() = default;

class BoostExpressionUse {
  public:
    // The compiled expression; null when the engine cannot build it. Raises
    // CaseMappingFailed and std::bad_alloc, leaving the next call to try
    // again.
    static const Regex* Compile(BoostExpression& expression) {
        if (expression.gaveUp_) return nullptr;
        if (!expression.compiled_) {
            auto compiled = std::make_unique<BoostExpression::Compiled>();
            compiled->regex.imbue(expression.ignoreCase_ ? &expression.table_ : nullptr);
            const Regex::flag_type syntax =
                expression.ignoreCase_
                    ? boost::regex_constants::perl | boost::regex_constants::icase
                    : boost::regex_constants::perl;
            try {
                compiled->regex.assign(expression.pattern_, syntax);
            } catch (const std::runtime_error&) {
                // The engine's own error: a pattern it cannot build.
                expression.gaveUp_ = true;
                return nullptr;
            }
            expression.compiled_ = std::move(compiled);
        }
        return &expression.compiled_->regex;
    }
    static bool IgnoresCase(const BoostExpression& expression) { return expression.ignoreCase_; }
    static const CaseTable& Table(const BoostExpression& expression) { return expression.table_; }
};

BoostResult BoostReplace(std::wstring& text, BoostExpression& expression,
                         const std::wstring& format, bool firstOnly,
                         const std::wstring& lineLiteral, std::size_t* matches) {
    const Regex* const compiled = BoostExpressionUse::Compile(expression);
    if (compiled == nullptr) return BoostResult::GaveUp;
    const Regex& regex = *compiled;
    const bool ignoreCase = BoostExpressionUse::IgnoresCase(expression);
    const CaseTable& table = BoostExpressionUse::Table(expression);
    try {
        const ReplaceFormat replacement(format, regex.mark_count());
        const wchar_t* const begin = text.data();
        const wchar_t* const end = begin + text.size();
        std::wstring out;
        bool replaced = false;
        std::size_t found = 0;
        const wchar_t* copied = begin;  // where the text after the last match begins
        const MatchFinder finder(begin, end, regex, lineLiteral, ignoreCase, table);
        Match match;
        while (true) {
            if (!finder.Next(copied, match)) break;
            const wchar_t* const matchBegin = match[0].first;
            const wchar_t* const matchEnd = match[0].second;
            // The pattern cannot match the empty string; should it all the
            // same, the standard library decides how to go on.
            if (matchEnd == matchBegin) return BoostResult::GaveUp;
            if (!replaced) {
                out.reserve(text.size());
                replaced = true;
            }
            out.append(copied, matchBegin);
            replacement.AppendTo(
                out, TextSpan{copied, matchBegin}, TextSpan{matchEnd, end},
                [&match](std::size_t group) {
                    const auto& sub = match[static_cast<int>(group)];
                    return sub.matched ? TextSpan{sub.first, sub.second} : TextSpan{};
                });
            copied = matchEnd;
            ++found;
            if (firstOnly) break;
        }
        if (matches != nullptr) *matches = found;
        if (!replaced) return BoostResult::Replaced;
        out.append(copied, end);
        text.swap(out);
        return BoostResult::Replaced;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const CaseMappingFailed&) {
        throw;
    } catch (const std::runtime_error&) {
        // The engine's own error: a match past its limits of complexity or
        // memory.
        return BoostResult::GaveUp;
    }
}

BoostResult BoostReplace(std::wstring& text, const std::wstring& enginePattern,
                         const std::wstring& format, bool ignoreCase, bool firstOnly,
                         const CaseTable& table, const std::wstring& lineLiteral,
                         std::size_t* matches) {
    BoostExpression expression(enginePattern, ignoreCase, table);
    return BoostReplace(text, expression, format, firstOnly, lineLiteral, matches);
}

}  // namespace morvane
