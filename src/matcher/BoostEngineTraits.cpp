/*
 * Answers the expression engine's questions about characters. A class name becomes a set of bits
 * in lookup_classname, and the engine hands that set back to isctype, which translates it into the
 * classic locale's masks. Word characters take a separate path through IsWordUnit, and letters
 * fold through the imbued case table.
 */
#include "matcher/BoostEngineTraits.h"

#include "matcher/WordCharacters.h"

#include <cwchar>
#include <locale>

namespace morvane {
namespace {

// One bit per class of the standard library's names.
enum : std::uint32_t {
    kAlnum = 1u << 0,
    kAlpha = 1u << 1,
    kBlank = 1u << 2,
    kCntrl = 1u << 3,
    kDigit = 1u << 4,
    kGraph = 1u << 5,
    kLower = 1u << 6,
    kPrint = 1u << 7,
    kPunct = 1u << 8,
    kSpace = 1u << 9,
    kUpper = 1u << 10,
    kXdigit = 1u << 11,
    // Has no row in kCtypeClasses, as the facet knows no word class; isctype has to test it by
    // itself.
    kWord = 1u << 12,
};

struct ClassName {
    const wchar_t* name;
    std::uint32_t classes;
};

const ClassName kClassNames[] = {
    {L"d", kDigit},     {L"w", kWord},      {L"s", kSpace},       {L"alnum", kAlnum},
    {L"alpha", kAlpha}, {L"blank", kBlank}, {L"cntrl", kCntrl},   {L"digit", kDigit},
    {L"graph", kGraph}, {L"lower", kLower}, {L"print", kPrint},   {L"punct", kPunct},
    {L"space", kSpace}, {L"upper", kUpper}, {L"xdigit", kXdigit},
};

struct CtypeClass {
    std::uint32_t bit;
    std::ctype_base::mask mask;
};

const CtypeClass kCtypeClasses[] = {
    {kAlnum, std::ctype_base::alnum}, {kAlpha, std::ctype_base::alpha},
    {kBlank, std::ctype_base::blank}, {kCntrl, std::ctype_base::cntrl},
    {kDigit, std::ctype_base::digit}, {kGraph, std::ctype_base::graph},
    {kLower, std::ctype_base::lower}, {kPrint, std::ctype_base::print},
    {kPunct, std::ctype_base::punct}, {kSpace, std::ctype_base::space},
    {kUpper, std::ctype_base::upper}, {kXdigit, std::ctype_base::xdigit},
};

}  // namespace

BoostEngineTraits::size_type BoostEngineTraits::length(const char_type* text) {
    return std::wcslen(text);
}

// The key is the text with its letters folded, so texts that differ only in case get equal keys;
// without a table it is the text unchanged.
BoostEngineTraits::string_type BoostEngineTraits::transform_primary(const char_type* first,
                                                                    const char_type* last) const {
    string_type key(first, last);
    for (char_type& c : key) c = translate_nocase(c);
    return key;
}

BoostEngineTraits::char_class_type BoostEngineTraits::lookup_classname(
    const char_type* first, const char_type* last) const {
    // Names are told apart regardless of case, as the standard library
    // tells them; the engine also asks for "D", "S" and "W" this way.
    string_type name(first, last);
    // Only ASCII letters need folding, since the known names are all ASCII. "D" becomes "d" and
    // gets the plain digit class: the negation is not part of the answer.
    for (char_type& c : name) {
        if (c >= L'A' && c <= L'Z') c = static_cast<char_type>(c - L'A' + L'a');
    }
    for (const ClassName& entry : kClassNames) {
        if (name == entry.name) return entry.classes;
    }
    return 0;
}

// True when the character is in at least one of the classes: with kDigit and kSpace set, both "7"
// and a blank pass.
bool BoostEngineTraits::isctype(char_type c, char_class_type classes) const {
    if ((classes & kWord) != 0 && IsWordUnit(c)) return true;
    std::ctype_base::mask masks{};
    for (const CtypeClass& entry : kCtypeClasses) {
        if ((classes & entry.bit) != 0)
            masks = static_cast<std::ctype_base::mask>(masks | entry.mask);
    }
    // Reached with an empty mask when kWord was the only bit and the word test failed, or when no
    // class was given.
    if (masks == std::ctype_base::mask{}) return false;
    // The classic locale lasts as long as the program, so the reference to its facet can be kept.
    static const std::ctype<wchar_t>& ctype =
        std::use_facet<std::ctype<wchar_t>>(std::locale::classic());
    return ctype.is(masks, c);
}

int BoostEngineTraits::value(char_type c, int radix) const {
    int digit = -1;
    if (c >= L'0' && c <= L'9') {
        digit = c - L'0';
    } else if (c >= L'a' && c <= L'f') {
        digit = c - L'a' + 10;
    } else if (c >= L'A' && c <= L'F') {
        digit = c - L'A' + 10;
    }
    // The radix is checked last: "f" is 15, which passes for 16 but gives -1 for 8. A character
    // that is no digit is already -1.
    return digit < radix ? digit : -1;
}

}  // namespace morvane
