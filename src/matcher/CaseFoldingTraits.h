// Regular-expression traits whose case-insensitive matching folds letters
// through the platform's case mapping (CaseTable) instead of the C runtime's,
// which folds only ASCII letters on some runtimes. Everything else (character
// classes, word boundaries, collation) is the standard library's.
#pragma once

#include "text/CaseTable.h"

#include <locale>
#include <regex>

namespace morvane {

// The character-type facet that carries a CaseTable into a locale: its
// tolower and toupper are the table's. The regular expression's range test
// under icase ("[а-я]") asks the locale's facet for both cases of a letter.
class CaseFoldingCtype : public std::ctype<wchar_t> {
  public:
    // Refers to `table`, which must outlive every locale holding the facet;
    // the facet is never deleted by a locale (it is created with one
    // reference held by its owner).
    explicit CaseFoldingCtype(const CaseTable& table) : std::ctype<wchar_t>(1), table_(table) {}
    ~CaseFoldingCtype() override = default;
    CaseFoldingCtype(const CaseFoldingCtype&) = delete;
    CaseFoldingCtype& operator=(const CaseFoldingCtype&) = delete;

    const CaseTable& Table() const { return table_; }

  protected:
    char_type do_tolower(char_type c) const override { return table_.Lower(c); }
    const char_type* do_tolower(char_type* low, const char_type* high) const override;
    char_type do_toupper(char_type c) const override { return table_.Upper(c); }
    const char_type* do_toupper(char_type* low, const char_type* high) const override;

  private:
    const CaseTable& table_;
};

// Traits for std::basic_regex. Imbued with a locale that holds a
// CaseFoldingCtype (which the engine does exactly when matching ignores
// case), translate_nocase is that table's lowercase; with any other locale it
// is the standard library's.
class CaseFoldingTraits : public std::regex_traits<wchar_t> {
  public:
    char_type translate_nocase(char_type c) const {
        return table_ != nullptr ? table_->Lower(c)
                                 : std::regex_traits<wchar_t>::translate_nocase(c);
    }

    // The key a back-reference is compared by (the library compares the
    // keys of the group's text and of the text at hand): the text itself, or
    // its lowercase when the table is present, so that "(\w)\1" matches "aA"
    // exactly when letters fold. Nothing else uses it, since no expression is
    // built with the collate flag.
    template <typename Iterator>
    string_type transform(Iterator first, Iterator last) const {
        string_type key(first, last);
        if (table_ != nullptr) {
            for (char_type& c : key) c = table_->Lower(c);
        }
        return key;
    }

    locale_type imbue(locale_type locale);

  private:
    const CaseTable* table_ = nullptr;
};

// `base` with its character-type facet replaced by `facet`.
std::locale WithCaseFolding(const std::locale& base, CaseFoldingCtype& facet);

}  // namespace morvane
