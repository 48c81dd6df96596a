#include "CaseTable.h"

#include "filesystem/Win32Api.h"

namespace morvane {
namespace {

constexpr int kCodeUnits = 0x10000;

// Maps every code unit at once: one call per direction. NUL is mapped like
// any other unit, since the length is given.
bool MapAll(DWORD flags, std::vector<wchar_t>& table) {
    std::vector<wchar_t> source(kCodeUnits);
    for (int unit = 0; unit < kCodeUnits; ++unit) source[unit] = static_cast<wchar_t>(unit);
    table.assign(kCodeUnits, L'\0');
    return LCMapStringW(LOCALE_INVARIANT, flags, source.data(), kCodeUnits, table.data(),
                        kCodeUnits) == kCodeUnits;
}

}  // namespace

std::optional<CaseTable> CaseTable::FromPlatform() {
    CaseTable table;
    if (!MapAll(LCMAP_LOWERCASE, table.lower_) || !MapAll(LCMAP_UPPERCASE, table.upper_)) {
        return std::nullopt;
    }
    return table;
}

}  // namespace morvane
