#include "merge/ThreeWayMerge.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace morvane {
namespace {

// Beyond this many differing lines between two of the texts the merge
// declines: the trace of the line diff grows with its square.
constexpr int kMostDifferences = 1000;

std::vector<std::wstring_view> SplitLines(std::wstring_view text) {
    std::vector<std::wstring_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\n' || text[i] == L'\r') {
            if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
            lines.push_back(text.substr(start, i + 1 - start));
            start = i + 1;
        }
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Each distinct line (ending included) as one number, so that the diff
// compares numbers.
class LineNumbers {
  public:
    std::vector<int> Of(const std::vector<std::wstring_view>& lines) {
        std::vector<int> ids;
        ids.reserve(lines.size());
        for (const std::wstring_view line : lines) {
            ids.push_back(ids_.emplace(line, static_cast<int>(ids_.size())).first->second);
        }
        return ids;
    }

  private:
    std::unordered_map<std::wstring_view, int> ids_;
};

// For each line of `a`, the line of `b` it is kept as in a shortest edit
// from a to b, or -1 where the edit removes it; nothing when the two differ
// in more than kMostDifferences lines.
std::optional<std::vector<int>> MatchLines(const std::vector<int>& a, const std::vector<int>& b) {
    const int n = static_cast<int>(a.size());
    const int m = static_cast<int>(b.size());
    std::vector<int> match(a.size(), -1);
    int head = 0;
    while (head < n && head < m && a[head] == b[head]) {
        match[head] = head;
        ++head;
    }
    int tail = 0;
    while (tail < n - head && tail < m - head && a[n - 1 - tail] == b[m - 1 - tail]) {
        match[n - 1 - tail] = m - 1 - tail;
        ++tail;
    }
    const int rows = n - head - tail;
    const int columns = m - head - tail;
    if (rows == 0 || columns == 0) return match;

    // The greedy forward search for the furthest point on each diagonal k
    // (x - y) after d differences, keeping each step's frontier to trace the
    // path back.
    const auto same = [&](int x, int y) { return a[head + x] == b[head + y]; };
    const int most = std::min(rows + columns, kMostDifferences);
    std::vector<std::vector<int>> trace;
    std::vector<int> frontier(2 * static_cast<std::size_t>(most) + 3, 0);
    const auto at = [&](std::vector<int>& v, int k) -> int& { return v[k + most + 1]; };
    int found = -1;
    for (int d = 0; d <= most && found < 0; ++d) {
        for (int k = -d; k <= d; k += 2) {
            int x = (k == -d || (k != d && at(frontier, k - 1) < at(frontier, k + 1)))
                        ? at(frontier, k + 1)
                        : at(frontier, k - 1) + 1;
            int y = x - k;
            while (x < rows && y < columns && same(x, y)) {
                ++x;
                ++y;
            }
            at(frontier, k) = x;
            if (x >= rows && y >= columns) found = d;
        }
        trace.push_back(frontier);
    }
    if (found < 0) return std::nullopt;

    int x = rows;
    int y = columns;
    for (int d = found; d > 0; --d) {
        std::vector<int>& before = trace[d - 1];
        const int k = x - y;
        const bool down = k == -d || (k != d && at(before, k - 1) < at(before, k + 1));
        const int previousK = down ? k + 1 : k - 1;
        const int previousX = at(before, previousK);
        const int previousY = previousX - previousK;
        while (x > previousX + (down ? 0 : 1) && y > previousY + (down ? 1 : 0)) {
            --x;
            --y;
            match[head + x] = head + y;
        }
        x = previousX;
        y = previousY;
    }
    while (x > 0 && y > 0) {
        --x;
        --y;
        match[head + x] = head + y;
    }
    return match;
}

bool SameLines(const std::vector<int>& a, int aFrom, int aTo, const std::vector<int>& b, int bFrom,
               int bTo) {
    return aTo - aFrom == bTo - bFrom &&
           std::equal(a.begin() + aFrom, a.begin() + aTo, b.begin() + bFrom);
}

void Append(std::wstring& out, const std::vector<std::wstring_view>& lines, int from, int to) {
    for (int i = from; i < to; ++i) out.append(lines[i]);
}

}  // namespace

std::optional<std::wstring> MergeThreeWays(std::wstring_view original, std::wstring_view left,
                                           std::wstring_view current) {
    if (current == left) return std::wstring(original);
    if (current == original || original == left) return std::wstring(current);

    const std::vector<std::wstring_view> originalLines = SplitLines(original);
    const std::vector<std::wstring_view> leftLines = SplitLines(left);
    const std::vector<std::wstring_view> currentLines = SplitLines(current);
    LineNumbers numbers;
    const std::vector<int> o = numbers.Of(originalLines);
    const std::vector<int> l = numbers.Of(leftLines);
    const std::vector<int> c = numbers.Of(currentLines);

    // The installation's change undone (left to original) and the user's
    // (left to current), both seen from what the installation left.
    const std::optional<std::vector<int>> toOriginal = MatchLines(l, o);
    const std::optional<std::vector<int>> toCurrent = MatchLines(l, c);
    if (!toOriginal || !toCurrent) return std::nullopt;

    std::wstring merged;
    merged.reserve(current.size());
    const int leftCount = static_cast<int>(l.size());
    int i = 0;
    int oi = 0;
    int ci = 0;
    while (i <= leftCount) {
        // The next line that both sides kept closes the stretch that one or
        // both changed.
        int k = i;
        while (k < leftCount && ((*toOriginal)[k] < 0 || (*toCurrent)[k] < 0)) ++k;
        const int oEnd = k < leftCount ? (*toOriginal)[k] : static_cast<int>(o.size());
        const int cEnd = k < leftCount ? (*toCurrent)[k] : static_cast<int>(c.size());
        if (SameLines(l, i, k, o, oi, oEnd)) {
            Append(merged, currentLines, ci, cEnd);
        } else if (SameLines(l, i, k, c, ci, cEnd) || SameLines(o, oi, oEnd, c, ci, cEnd)) {
            Append(merged, originalLines, oi, oEnd);
        } else {
            return std::nullopt;
        }
        if (k < leftCount) merged.append(leftLines[k]);
        i = k + 1;
        oi = oEnd + 1;
        ci = cEnd + 1;
    }
    return merged;
}

}  // namespace morvane
