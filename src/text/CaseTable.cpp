/*
 * Builds one 256-unit block of the case table by handing the system all its code units in a single
 * call.
 */
#include "text/CaseTable.h"

#include "text/CaseMappingApi.h"

namespace morvane {

std::unique_ptr<CaseTable::Block> CaseTable::Load(int direction, unsigned long block) {
    Block source;
    for (unsigned long i = 0; i < kBlockSize; ++i) {
        // Block 4, for one, holds the units 0x400 to 0x4FF.
        source[i] = static_cast<wchar_t>(block * kBlockSize + i);
    }
    auto mapped = std::make_unique<Block>();
    // NUL is mapped like any other unit, since the length is given.
    const DWORD flags = direction == kLowercase ? LCMAP_LOWERCASE : LCMAP_UPPERCASE;
    // Any count but 256 is taken as a refusal.
    if (LCMapStringW(LOCALE_INVARIANT, flags, source.data(), static_cast<int>(kBlockSize),
                     mapped->data(),
                     static_cast<int>(kBlockSize)) != static_cast<int>(kBlockSize)) {
        throw CaseMappingFailed{};
    }
    return mapped;
}

}  // namespace morvane
