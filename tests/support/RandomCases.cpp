/*
 * Generates pseudo-random search cases: a text, a pattern or plain text to find, a replacement and
 * options. Next draws a whole case; its patterns come from a small recursive grammar in which
 * Alternatives calls Term, Term calls Atom, and Atom calls Alternatives again for groups. Every
 * choice goes through Below, which advances one shared state, so the same starting state gives the
 * same cases. Adding, removing or reordering a draw, or changing the size of a table, therefore
 * changes the cases that follow. Some patterns are invalid on purpose, so a user of the cases must
 * expect the compiler to refuse them.
 */
#include "support/RandomCases.h"

#include "model/ReplaceRule.h"

namespace morvane::test {
namespace {

// Letters in both cases (ASCII, accented, Cyrillic), digits, the white space
// and line breaks that "\s", "." and "\b" tell apart, and a few punctuation
// marks that are metacharacters.
const wchar_t kTextUnits[] =
    L"aabbcAABBCxyzXYZ019_ \r\n\t\f\v\u0085\u2028\u00e9\u00c9\u0436"
    L"\u0416\u00ff\u0178.-()$[]";
// The -1 leaves out the literal's terminating NUL, which would otherwise be drawn as a text unit.
constexpr std::uint32_t kTextUnitCount = sizeof(kTextUnits) / sizeof(wchar_t) - 1;

const wchar_t* const kEscapes[] = {
    L"\\d",  L"\\D",  L"\\w",  L"\\W",   L"\\s",   L"\\S",     L"\\b",     L"\\B",     L"\\v",
    L"\\f",  L"\\n",  L"\\r",  L"\\t",   L"\\0",   L"\\00",    L"\\01",    L"\\012",   L"\\cJ",
    L"\\cj", L"\\ca", L"\\c1", L"\\x41", L"\\x0a", L"\\u0436", L"\\u00C9", L"\\u2028", L"\\a",
    L"\\A",  L"\\Z",  L"\\z",  L"\\G",   L"\\Q",   L"\\E",     L"\\e",     L"\\h",     L"\\H",
    L"\\K",  L"\\l",  L"\\L",  L"\\N",   L"\\p",   L"\\R",     L"\\U",     L"\\V",     L"\\X",
    L"\\Y",  L"\\y",  L"\\g",  L"\\k",   L"\\.",   L"\\*",     L"\\\\",    L"\\(",     L"\\[",
    L"\\]",  L"\\{",  L"\\}",  L"\\|",   L"\\^",   L"\\$",     L"\\/",     L"\\-",     L"\\ ",
};
constexpr std::uint32_t kEscapeCount = sizeof(kEscapes) / sizeof(kEscapes[0]);
// Escapes the compiler refuses.
const wchar_t* const kInvalidEscapes[] = {L"\\x", L"\\u12", L"\\c", L"\\x4"};

// Items are put side by side in a class without checks, so neighbours can combine: "b", "-" and
// "a" drawn in a row make the backwards range b-a, and a leading "^" negates the class.
const wchar_t* const kClassItems[] = {
    L"a",
    L"b",
    L"A",
    L"Z",
    L"0",
    L"9",
    L"_",
    L" ",
    L"a-c",
    L"A-C",
    L"a-z",
    L"A-Z",
    L"0-9",
    L"\u00e0-\u00ff",
    L"\u0430-\u044f",
    L"\u0410-\u042f",
    L"\\d",
    L"\\D",
    L"\\w",
    L"\\W",
    L"\\s",
    L"\\S",
    L"\\b",
    L"\\n",
    L"\\v",
    L"\\f",
    L"\\t",
    L"\\r",
    L"\\0",
    L"\\x41",
    L"\\u0436",
    L"\\cJ",
    L"\\]",
    L"\\\\",
    L"\\-",
    L"-",
    L".",
    L"$",
    L"^",
    L"[:alpha:]",
    L"[:digit:]",
    L"[:space:]",
    L"[:upper:]",
    L"[:w:]",
    L"\u0085",
    L"\u2028",
    L"\\a",
    L"\\e",
};
constexpr std::uint32_t kClassItemCount = sizeof(kClassItems) / sizeof(kClassItems[0]);

const wchar_t* const kReplacements[] = {
    L"$&",  L"$`", L"$'", L"$$",  L"$0", L"$1", L"$2", L"$3",     L"$01", L"$10",
    L"$12", L"$",  L"$x", L"\\1", L"<",  L">",  L"-",  L"\u0416", L"\\n",
};
constexpr std::uint32_t kReplacementCount = sizeof(kReplacements) / sizeof(kReplacements[0]);

}  // namespace

// Returns 0 to bound - 1. The bound must not be 0, as it is the divisor of the remainder.
std::uint32_t RandomCases::Below(std::uint32_t bound) {
    // splitmix64: fixed by its definition, the same on every build.
    state_ += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<std::uint32_t>(z % bound);
}

wchar_t RandomCases::TextUnit() { return kTextUnits[Below(kTextUnitCount)]; }

std::wstring RandomCases::Text(std::size_t most) {
    std::wstring text;
    // The + 1 makes most itself possible: Text(4) gives 0 to 4 units.
    const std::size_t length = Below(static_cast<std::uint32_t>(most + 1));
    for (std::size_t i = 0; i < length; ++i) text += TextUnit();
    return text;
}

std::wstring RandomCases::Replacement() {
    std::wstring replacement;
    const std::uint32_t pieces = Below(4);
    for (std::uint32_t i = 0; i < pieces; ++i) {
        if (OneIn(3)) {
            replacement += TextUnit();
        } else {
            replacement += kReplacements[Below(kReplacementCount)];
        }
    }
    return replacement;
}

std::wstring RandomCases::Quantifier() {
    static const wchar_t* const kQuantifiers[] = {
        L"*",    L"+",    L"?",    L"{0}",   L"{1}",   L"{2}",
        L"{0,}", L"{1,}", L"{2,}", L"{0,1}", L"{1,3}", L"{2,2}",
    };
    // Now and then one the compiler refuses.
    static const wchar_t* const kInvalid[] = {L"{3,1}", L"{,2}", L"{", L"{1,2,3}"};
    // Both picks from the invalid lists, here and in Escape, use a literal 4, which has to follow
    // the size of the array when entries are added or removed.
    std::wstring q = OneIn(20)
                         ? kInvalid[Below(4)]
                         : kQuantifiers[Below(sizeof(kQuantifiers) / sizeof(kQuantifiers[0]))];
    // Makes the quantifier lazy, as in "+?".
    if (OneIn(3)) q += L'?';
    return q;
}

std::wstring RandomCases::Escape() {
    return OneIn(30) ? kInvalidEscapes[Below(4)] : kEscapes[Below(kEscapeCount)];
}

std::wstring RandomCases::Bracket() {
    // Four of the twelve draws give a bracket directly after the opening, where regex dialects
    // differ: in ECMAScript "[]" is a complete class that matches nothing, so "[]a]" goes on with
    // the literal text "a]".
    switch (Below(12)) {
        case 0:
            return L"[]";
        case 1:
            return L"[^]";
        case 2:
            return L"[]a]";
        case 3:
            return L"[^]a]";
        default:
            break;
    }
    std::wstring bracket = L"[";
    if (OneIn(3)) bracket += L'^';
    const std::uint32_t items = 1 + Below(3);
    for (std::uint32_t i = 0; i < items; ++i) bracket += kClassItems[Below(kClassItemCount)];
    return bracket + L"]";
}

std::wstring RandomCases::Atom(int depth) {
    // At depth 0 only choices 0 to 13 remain, none of which opens a group, and this ends the
    // recursion. Pattern(2) thus nests groups at most two deep.
    const std::uint32_t choice = Below(depth > 0 ? 20 : 14);
    switch (choice) {
        case 0:
        case 1:
        case 2:
        case 3: {
            const wchar_t c = TextUnit();
            // Escapes a metacharacter, so that the drawn unit stands for itself. It also means
            // that an atom starting with "(" is always a group, which Term relies on.
            if (std::wstring(L"^$\\.*+?()[]{}|").find(c) != std::wstring::npos) {
                return std::wstring(L"\\") + c;
            }
            return std::wstring(1, c);
        }
        case 4:
            return L".";
        case 5:
        case 6:
            return Bracket();
        case 7:
        case 8:
            return Escape();
        case 9:
            return OneIn(2) ? L"^" : L"$";
        case 10:
            return OneIn(2) ? L"\\b" : L"\\B";
        // With two groups counted, the first form gives \1 or \2. The other gives \1 to \3
        // whatever the count, so it can name a group that does not exist.
        case 11:
            // A back-reference, mostly to a group opened before it.
            return L"\\" +
                   std::to_wstring(groups_ > 0 && !OneIn(8) ? 1 + Below(groups_) : 1 + Below(3));
        case 12:
            return std::wstring(1, L"abcABC"[Below(6)]);
        case 13:
            // An empty atom can still get a quantifier from Term, which then stands at the start
            // of a branch or follows another quantifier, as in "a**".
            return L"";
        case 14:
        case 15:
        case 16:
            // Counted before the content is drawn, so that an atom inside can refer to the group
            // it is in, as in "(\1)". The groups below capture nothing and are not counted.
            ++groups_;
            return L"(" + Alternatives(depth - 1) + L")";
        case 17:
            return L"(?:" + Alternatives(depth - 1) + L")";
        case 18:
            return L"(?=" + Alternatives(depth - 1) + L")";
        default:
            return L"(?!" + Alternatives(depth - 1) + L")";
    }
}

std::wstring RandomCases::Term(int depth) {
    std::wstring term = Atom(depth);
    // An assertion is repeated now and then only: the compiler mostly
    // refuses that.
    const bool assertion = term == L"^" || term == L"$" || term == L"\\b" || term == L"\\B" ||
                           term.compare(0, 3, L"(?=") == 0 || term.compare(0, 3, L"(?!") == 0;
    const bool group = term.size() > 1 && term[0] == L'(';
    if (!OneIn(assertion ? 20 : group ? 6 : 3)) return term;
    std::wstring quantifier = Quantifier();
    // A group that repeats something inside is itself repeated a bounded
    // number of times only: nested unbounded repeats backtrack for seconds
    // before the step limit stops them, which would only slow the test.
    const bool repeatsInside = group && term.find_first_of(L"*+{") != std::wstring::npos;
    // The comma catches every range, bounded ones included: "(a+)" with "{1,3}" becomes "(a+)?" or
    // "(a+){2}".
    if (repeatsInside && quantifier.find_first_of(L"*+,") != std::wstring::npos) {
        quantifier = OneIn(2) ? L"?" : L"{2}";
    }
    return term + quantifier;
}

std::wstring RandomCases::Alternatives(int depth) {
    std::wstring pattern;
    const std::uint32_t branches = OneIn(4) ? 2 + Below(2) : 1;
    for (std::uint32_t b = 0; b < branches; ++b) {
        if (b > 0) pattern += L'|';
        // No terms makes an empty branch, as in "a|", which matches the empty text.
        const std::uint32_t terms = OneIn(10) ? 0 : 1 + Below(3);
        for (std::uint32_t t = 0; t < terms; ++t) pattern += Term(depth);
    }
    return pattern;
}

std::wstring RandomCases::Pattern(int depth) {
    // Group numbers start again with each pattern; a count left from the last one would aim
    // back-references at groups this one lacks.
    groups_ = 0;
    return Alternatives(depth);
}

RandomCase RandomCases::Next() {
    RandomCase c;
    const bool regex = !OneIn(4);
    if (regex) c.options |= RuleOption::RegularExpression;
    if (OneIn(2)) c.options |= RuleOption::MatchCase;
    if (OneIn(4)) c.options |= RuleOption::WholeWord;
    if (OneIn(4)) c.options |= RuleOption::FirstOnly;
    // Drawn before the text to find, which may be cut out of it.
    c.text = Text(40);
    if (regex) {
        c.find = Pattern(2);
    } else if (!c.text.empty() && OneIn(2)) {
        // A piece of the text, so that plain text is found often.
        const std::uint32_t at = Below(static_cast<std::uint32_t>(c.text.size()));
        // at lies inside the text, so substr cannot throw, and it shortens a length that runs past
        // the end: at 4 in a text of 5 units always gives one unit. Text(4) below may be empty
        // instead.
        c.find = c.text.substr(at, 1 + Below(4));
    } else {
        c.find = Text(4);
    }
    c.replace = Replacement();
    return c;
}

}  // namespace morvane::test
