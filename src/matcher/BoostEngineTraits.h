// The character traits the fast expression engine matches with, so that it
// tells characters apart exactly as the standard library's expressions do
// with CaseFoldingTraits: letters fold through the case table, and every
// character class ("\d", "\s", "\w", "[:alpha:]", the word test of "\b") is
// decided by the classic locale's wide character-type facet, the one the
// standard library asks. Nothing here touches the C runtime's locale or a
// cache shared between expressions.
#pragma once

#include "text/CaseTable.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvane {

class BoostEngineTraits {
  public:
    using char_type = wchar_t;
    using size_type = std::size_t;
    using string_type = std::wstring;
    // What the expression is imbued with: the table letters fold through
    // (null: letters are not folded).
    using locale_type = const CaseTable*;
    using char_class_type = std::uint32_t;

    BoostEngineTraits() = default;

    static size_type length(const char_type* text);

    char_type translate(char_type c) const { return c; }
    char_type translate_nocase(char_type c) const {
        return table_ != nullptr ? table_->Lower(c) : c;
    }
    // Collation is never asked for: no expression is built with it.
    string_type transform(const char_type* first, const char_type* last) const {
        return string_type(first, last);
    }
    string_type transform_primary(const char_type* first, const char_type* last) const;

    // The classes the standard library knows by name, and no others.
    char_class_type lookup_classname(const char_type* first, const char_type* last) const;
    // No collating element names: the pattern translation never uses them.
    string_type lookup_collatename(const char_type*, const char_type*) const {
        return string_type();
    }
    bool isctype(char_type c, char_class_type classes) const;
    // The value of an ASCII digit in `radix`, or -1.
    int value(char_type c, int radix) const;

    locale_type imbue(locale_type table) {
        const locale_type before = table_;
        table_ = table;
        return before;
    }
    locale_type getloc() const { return table_; }

  private:
    const CaseTable* table_ = nullptr;
};

}  // namespace morvane
