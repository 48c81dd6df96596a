#include "actions/KeepRowForComponentState.h"

#include <cstdint>
#include <limits>

namespace morvane {
namespace {

// Options bits of a file set that decide whether it takes part.
constexpr int kApplyOnInstall = 0x01;
constexpr int kApplyOnUninstall = 0x02;

bool IsCSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

bool IsLocalOrSource(INSTALLSTATE state) {
    return state == INSTALLSTATE_LOCAL || state == INSTALLSTATE_SOURCE;
}

bool IsAbsentOrRemoved(INSTALLSTATE state) {
    return state == INSTALLSTATE_ABSENT || state == INSTALLSTATE_REMOVED;
}

// `text` as the C library's base-10 conversion to int reads it: leading white
// space skipped, an optional sign, the digits up to the first other character;
// 0 when there are none, and values beyond the 32-bit range clamped to it.
int TextToInteger(const std::wstring& text) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        // Past the range the value is clamped; stop growing it well before the
        // 64-bit type could overflow.
        if (magnitude <= kMax + 1) magnitude = magnitude * 10 + (text[i] - L'0');
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > kMax) return static_cast<int>(kMax);
    if (value < kMin) return static_cast<int>(kMin);
    return static_cast<int>(value);
}

}  // namespace

bool KeepRowForComponentState(const std::wstring& table, MSIHANDLE install, const TableRow& row) {
    if (table != L"QX_MorvaneSet") return true;
    const std::wstring& component = DatabaseView::FieldOf(row, L"Component");
    const int options = TextToInteger(DatabaseView::FieldOf(row, L"Options"));
    INSTALLSTATE installed = INSTALLSTATE_UNKNOWN;
    INSTALLSTATE action = INSTALLSTATE_UNKNOWN;
    if (MsiGetComponentStateW(install, component.c_str(), &installed, &action) != ERROR_SUCCESS) {
        return false;
    }
    if ((options & kApplyOnInstall) != 0 &&
        (IsLocalOrSource(action) ||
         (action == INSTALLSTATE_DEFAULT && IsLocalOrSource(installed)))) {
        return true;
    }
    return (options & kApplyOnUninstall) != 0 && IsAbsentOrRemoved(action) &&
           IsLocalOrSource(installed);
}

}  // namespace morvane
