// The platform's letter case mapping, which case-insensitive rules fold
// through. Natively the stand-in answers; under Wine the system does: the
// same expectations hold for both.
#include <gtest/gtest.h>

#include <string>

#include "text/CaseTable.h"
#include "filesystem/Win32Api.h"

namespace morvane {
namespace {

struct Letter {
    const char* name;
    wchar_t letter;
    wchar_t lower;
    wchar_t upper;
};

const Letter kLetters[] = {
    {"ASCII capital", L'A', L'a', L'A'},
    {"ASCII small", L'z', L'z', L'Z'},
    {"digit", L'7', L'7', L'7'},
    {"E acute", L'\u00c9', L'\u00e9', L'\u00c9'},
    {"y diaeresis pairs with its capital far away", L'\u00ff', L'\u00ff', L'\u0178'},
    {"L stroke", L'\u0141', L'\u0142', L'\u0141'},
    {"Greek sigma", L'\u03a3', L'\u03c3', L'\u03a3'},
    {"Greek final sigma keeps its form", L'\u03c2', L'\u03c2', L'\u03c2'},
    {"Greek iota with tonos", L'\u038a', L'\u03af', L'\u038a'},
    {"Cyrillic zhe", L'\u0416', L'\u0436', L'\u0416'},
    {"Cyrillic io", L'\u0451', L'\u0451', L'\u0401'},
    {"Armenian ayb", L'\u0531', L'\u0561', L'\u0531'},
    {"fullwidth A", L'\uff21', L'\uff41', L'\uff21'},
    // Mappings that do not lead back are not made.
    {"micro sign", L'\u00b5', L'\u00b5', L'\u00b5'},
    {"dotted capital I", L'\u0130', L'\u0130', L'\u0130'},
    {"dotless small i", L'\u0131', L'\u0131', L'\u0131'},
    {"long s", L'\u017f', L'\u017f', L'\u017f'},
    {"Kelvin sign", L'\u212a', L'\u212a', L'\u212a'},
    {"sharp s", L'\u00df', L'\u00df', L'\u00df'},
    {"titlecase Dz", L'\u01c5', L'\u01c5', L'\u01c5'},
    {"high surrogate", L'\xd801', L'\xd801', L'\xd801'},
    {"NUL", L'\0', L'\0', L'\0'},
};

TEST(CaseMapping, LettersOfEveryScript) {
    const CaseTable table;
    for (const Letter& c : kLetters) {
        wchar_t lower = L'?';
        wchar_t upper = L'?';
        EXPECT_EQ(LCMapStringW(LOCALE_INVARIANT, LCMAP_LOWERCASE, &c.letter, 1, &lower, 1), 1)
            << "case: " << c.name;
        EXPECT_EQ(LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, &c.letter, 1, &upper, 1), 1)
            << "case: " << c.name;
        EXPECT_EQ(lower, c.lower) << "case: " << c.name;
        EXPECT_EQ(upper, c.upper) << "case: " << c.name;
        EXPECT_EQ(table.Lower(c.letter), c.lower) << "case: " << c.name;
        EXPECT_EQ(table.Upper(c.letter), c.upper) << "case: " << c.name;
        // The user32 forms map the same way.
        wchar_t buffer[2] = {c.letter, c.letter};
        EXPECT_EQ(CharLowerBuffW(buffer, 1), 1u) << "case: " << c.name;
        EXPECT_EQ(buffer[0], c.lower) << "case: " << c.name;
        EXPECT_EQ(buffer[1], c.letter) << "case: " << c.name;
        buffer[0] = c.letter;
        EXPECT_EQ(CharUpperBuffW(buffer, 1), 1u) << "case: " << c.name;
        EXPECT_EQ(buffer[0], c.upper) << "case: " << c.name;
    }
}

TEST(CaseMapping, EveryLocaleMapsAlike) {
    // Turkish would map I to dotless i only when asked for linguistic casing.
    const wchar_t text[] = L"I\u0130i";
    for (const LCID locale : {LCID{LOCALE_INVARIANT}, LCID{0x041F}, LCID{0x0409}, LCID{0x0419}}) {
        wchar_t out[3] = {};
        ASSERT_EQ(LCMapStringW(locale, LCMAP_LOWERCASE, text, 3, out, 3), 3) << "locale " << locale;
        EXPECT_EQ(std::wstring(out, 3), L"i\u0130i") << "locale " << locale;
    }
}

TEST(CaseMapping, LengthsAndRefusals) {
    const struct {
        const char* name;
        DWORD flags;
        const wchar_t* source;
        int sourceLength;
        int capacity;
        int result;
        DWORD error;  // checked when the result is 0
        const wchar_t* output;
    } cases[] = {
        {"in full", LCMAP_LOWERCASE, L"AbC", 3, 8, 3, 0, L"abc"},
        {"up to the NUL, which counts", LCMAP_UPPERCASE, L"AbC", -1, 8, 4, 0, L"ABC"},
        {"length asked for", LCMAP_LOWERCASE, L"AbC", -1, 0, 4, 0, nullptr},
        {"too small", LCMAP_LOWERCASE, L"AbC", 3, 2, 0, ERROR_INSUFFICIENT_BUFFER, nullptr},
        {"no flags", 0, L"AbC", 3, 8, 0, ERROR_INVALID_FLAGS, nullptr},
        {"both flags", LCMAP_LOWERCASE | LCMAP_UPPERCASE, L"AbC", 3, 8, 0, ERROR_INVALID_FLAGS,
         nullptr},
        {"empty source", LCMAP_LOWERCASE, L"AbC", 0, 8, 0, ERROR_INVALID_PARAMETER, nullptr},
        {"no source", LCMAP_LOWERCASE, nullptr, 3, 8, 0, ERROR_INVALID_PARAMETER, nullptr},
    };
    for (const auto& c : cases) {
        wchar_t out[8] = {};
        SetLastError(0);
        const int result = LCMapStringW(LOCALE_INVARIANT, c.flags, c.source, c.sourceLength,
                                        c.capacity == 0 ? nullptr : out, c.capacity);
        EXPECT_EQ(result, c.result) << "case: " << c.name;
        if (result == 0) {
            EXPECT_EQ(GetLastError(), c.error) << "case: " << c.name;
        }
        if (c.output != nullptr) {
            EXPECT_EQ(std::wstring(out), c.output) << "case: " << c.name;
        }
    }
    // In place, as the case table does not, but callers may.
    wchar_t same[] = L"MiXeD";
    EXPECT_EQ(LCMapStringW(LOCALE_INVARIANT, LCMAP_LOWERCASE, same, 5, same, 5), 5);
    EXPECT_EQ(std::wstring(same), L"mixed");
}

}  // namespace
}  // namespace morvane
