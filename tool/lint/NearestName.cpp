/*
 * Finds the closest known name by folding ASCII case on both sides, then comparing edit distances.
 * NearestName returns at once on a case-only match; otherwise it keeps the lowest distance under a
 * limit set by the name's length.
 */
#include "lint/NearestName.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace morvane::tool {
namespace {

// Property names are ASCII: their letters compared case aside.
wchar_t Folded(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c; }

std::wstring FoldedText(const std::wstring& text) {
    std::wstring folded = text;
    std::transform(folded.begin(), folded.end(), folded.begin(), Folded);
    return folded;
}

// Keeps a single row of the distance table: before row[j] is overwritten it still holds the value
// for one character less of `a`, and `diagonal` carries the old row[j - 1].
std::size_t EditDistance(const std::wstring& a, const std::wstring& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

std::wstring NearestName(const std::wstring& name, const std::set<std::wstring>& names) {
    const std::wstring folded = FoldedText(name);
    const std::size_t most = std::min<std::size_t>(name.size() / 3, 2);
    std::wstring nearest;
    // Starting one above the limit makes the strict comparison below enforce it, and keeps the
    // earlier name on a tie. Seven characters give a limit of 2, so distance 3 is refused.
    std::size_t best = most + 1;
    for (const std::wstring& candidate : names) {
        if (candidate == name) continue;
        const std::wstring other = FoldedText(candidate);
        if (other == folded) return candidate;
        const std::size_t distance = EditDistance(folded, other);
        if (distance < best) {
            best = distance;
            nearest = candidate;
        }
    }
    return nearest;
}

}  // namespace morvane::tool
