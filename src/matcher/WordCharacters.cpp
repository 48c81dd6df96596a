#include "matcher/WordCharacters.h"

#include <bitset>
#include <locale>

namespace morvane {
namespace {

constexpr unsigned long kUnits = 0x10000;

const std::ctype<wchar_t>& ClassicCtype() {
    return std::use_facet<std::ctype<wchar_t>>(std::locale::classic());
}

std::bitset<kUnits> WordUnits() {
    std::bitset<kUnits> units;
    const std::ctype<wchar_t>& ctype = ClassicCtype();
    for (unsigned long unit = 0; unit < kUnits; ++unit) {
        const auto c = static_cast<wchar_t>(unit);
        units[unit] = c == L'_' || ctype.is(std::ctype_base::alnum, c);
    }
    return units;
}

}  // namespace

bool IsWordUnit(wchar_t c) {
    static const std::bitset<kUnits> units = WordUnits();
    const auto unit = static_cast<unsigned long>(c);
    if (unit < kUnits) return units[unit];
    return ClassicCtype().is(std::ctype_base::alnum, c);
}

}  // namespace morvane
