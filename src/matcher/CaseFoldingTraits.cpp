/*
 * Routes the locale's case conversions and the regex traits' folding through one CaseTable, which
 * the facet carries and imbue picks up.
 */
#include "matcher/CaseFoldingTraits.h"

namespace morvane {

const CaseFoldingCtype::char_type* CaseFoldingCtype::do_tolower(char_type* low,
                                                                const char_type* high) const {
    for (; low < high; ++low) *low = table_.Lower(*low);
    return high;
}

const CaseFoldingCtype::char_type* CaseFoldingCtype::do_toupper(char_type* low,
                                                                const char_type* high) const {
    for (; low < high; ++low) *low = table_.Upper(*low);
    return high;
}

CaseFoldingTraits::locale_type CaseFoldingTraits::imbue(locale_type locale) {
    // The table is looked up once here, not per character while matching.
    table_ = std::has_facet<CaseFoldingCtype>(locale)
                 ? &std::use_facet<CaseFoldingCtype>(locale).Table()
                 : nullptr;
    // The base class stores the new locale and returns the one held before.
    return std::regex_traits<wchar_t>::imbue(std::move(locale));
}

std::locale WithCaseFolding(const std::locale& base, CaseFoldingCtype& facet) {
    // The facet inherits the id of std::ctype<wchar_t>, so it takes that slot and the other facets
    // stay those of base.
    return std::locale(base, &facet);
}

}  // namespace morvane
