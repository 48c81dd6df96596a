// A find-and-replace rule over a short text, with a pattern drawn mostly from
// the expression syntax. Patterns and texts are short, so that the standard
// library's own replace, the reference for every result, always finishes.
// Promises: a rule that answers false leaves the text as it was; one that
// answers true gives what the standard replace gives for the same expression
// (case-sensitive, or ignoring case over ASCII, where the standard library
// and the platform's case mapping agree); plain text replaced by a plain
// replacement is a plain search and replace.

// GCC 12 warns wrongly inside the standard regular expressions this file
// builds for comparison (see StdRegexReplace.cpp); off before every include.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "FuzzCheck.h"
#include "FuzzInput.h"

#include "model/ReplaceRule.h"
#include "model/UpdateRule.h"
#include "standin/Faults.h"

#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>

namespace morvane::fuzz {
namespace {

const std::wstring kPatternAlphabet = L"aAb()*+?|[]{}1,\\^$.-wWdsbB=!:";
const std::wstring kTextAlphabet = L"aaAbB x1\n_-";
const std::wstring kReplaceAlphabet = L"$&`'01x";

bool IsAscii(const std::wstring& text) {
    for (const wchar_t c : text) {
        if (static_cast<std::uint16_t>(c) >= 0x80) return false;
    }
    return true;
}

// The expression a rule's find pattern stands for, written out here rather
// than taken from the rule.
std::wstring ExpressionOf(const std::wstring& find, std::int32_t options) {
    std::wstring expression;
    if ((options & RuleOption::RegularExpression) != 0) {
        expression = find;
    } else {
        for (const wchar_t c : find) {
            if (std::wstring(L"^$\\.*+?()[]{}|").find(c) != std::wstring::npos) expression += L'\\';
            expression += c;
        }
    }
    if ((options & RuleOption::WholeWord) != 0) expression = L"\\b" + expression + L"\\b";
    return expression;
}

bool StandardReplace(const std::wstring& expression, std::int32_t options,
                     const std::wstring& format, std::wstring& text) {
    try {
        auto flags = std::regex_constants::ECMAScript;
        if ((options & RuleOption::MatchCase) == 0) flags |= std::regex_constants::icase;
        const std::wregex re(expression, flags);
        const auto how = (options & RuleOption::FirstOnly) != 0
                             ? std::regex_constants::format_first_only
                             : std::regex_constants::format_default;
        text = std::regex_replace(text, re, format, how);
        return true;
    } catch (const std::regex_error&) {
        return false;
    }
}

std::wstring PlainReplace(std::wstring text, const std::wstring& find,
                          const std::wstring& replacement, bool firstOnly) {
    std::size_t from = 0;
    while ((from = text.find(find, from)) != std::wstring::npos) {
        text.replace(from, find.size(), replacement);
        from += replacement.size();
        if (firstOnly) break;
    }
    return text;
}

}  // namespace
}  // namespace morvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace morvane;
    using namespace morvane::fuzz;
    standin::ResetAll();
    FuzzInput input(data, size);
    const std::int32_t options = input.Byte() & 0x1F;
    const std::wstring find = input.Text(12, kPatternAlphabet);
    const std::wstring replacement = input.Text(6, kReplaceAlphabet);
    const std::wstring before = input.Text(48, kTextAlphabet);

    const ReplaceRule rule(L"SET", options, 1, find, replacement);
    std::wstring text = before;
    if (!rule.Apply(text)) {
        Require(text == before, "a failed rule leaves the text as it was");
        return 0;
    }
    const bool matchCase = (options & RuleOption::MatchCase) != 0;
    if (matchCase || (IsAscii(find) && IsAscii(before))) {
        std::wstring expected = before;
        Require(StandardReplace(ExpressionOf(find, options), options, replacement, expected),
                "a pattern the rule accepts is a valid standard expression");
        Require(text == expected, "the rule replaces as the standard replace does");
    }
    const bool plain = (options & (RuleOption::RegularExpression | RuleOption::WholeWord)) == 0;
    if (plain && matchCase && !find.empty() && replacement.find(L'$') == std::wstring::npos) {
        Require(
            text == PlainReplace(before, find, replacement, (options & RuleOption::FirstOnly) != 0),
            "plain text is a plain search and replace");
    }
    return 0;
}
