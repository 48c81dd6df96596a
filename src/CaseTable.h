// The lowercase and uppercase of every UTF-16 code unit, as the platform maps
// letter case (the same in every locale). Case-insensitive matching folds both
// sides through it, so that every letter of every script folds, not only the
// ASCII ones.
#pragma once

#include <optional>
#include <vector>

namespace morvane {

class CaseTable {
  public:
    // Asks the platform for the mapping of all 65536 code units (LCMapStringW
    // in the invariant locale). Empty when the platform refuses.
    static std::optional<CaseTable> FromPlatform();

    // The case of `c`; a unit outside UTF-16 (only possible where wchar_t is
    // wider) is its own lowercase and uppercase.
    wchar_t Lower(wchar_t c) const { return Map(lower_, c); }
    wchar_t Upper(wchar_t c) const { return Map(upper_, c); }

  private:
    CaseTable() = default;

    static wchar_t Map(const std::vector<wchar_t>& table, wchar_t c) {
        const auto unit = static_cast<unsigned long>(c);
        return unit < table.size() ? table[unit] : c;
    }

    std::vector<wchar_t> lower_;
    std::vector<wchar_t> upper_;
};

}  // namespace morvane
