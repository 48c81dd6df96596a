#include "preview/UnifiedDiff.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace morvane::tool {
namespace {

constexpr std::size_t kContext = 3;
// Past this many differences the search for the shortest edit gives up and
// takes what remains as changed, so a diff of two unrelated large texts
// stays quick.
constexpr std::size_t kMaxEditDistance = 4000;

struct Line {
    std::wstring_view text;  // without its "\n"
    bool endsWithNewline = true;
};

std::vector<Line> SplitLines(const std::wstring& text) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) {
            lines.push_back({std::wstring_view(text).substr(start), false});
            break;
        }
        lines.push_back({std::wstring_view(text).substr(start, end - start), true});
        start = end + 1;
    }
    return lines;
}

bool Same(const Line& a, const Line& b) {
    return a.text == b.text && a.endsWithNewline == b.endsWithNewline;
}

enum class Op { Keep, Remove, Add };

struct Edit {
    Op op;
    std::size_t before;  // index into the old lines (Keep, Remove)
    std::size_t after;   // index into the new lines (Keep, Add)
};

// The shortest edit of a[aBegin, aEnd) into b[bBegin, bEnd) by the greedy
// forward search over diagonals, or, past kMaxEditDistance, every old line
// removed and every new one added.
void MiddleEdits(const std::vector<Line>& a, std::size_t aBegin, std::size_t aEnd,
                 const std::vector<Line>& b, std::size_t bBegin, std::size_t bEnd,
                 std::vector<Edit>& edits) {
    const auto n = static_cast<long>(aEnd - aBegin);
    const auto m = static_cast<long>(bEnd - bBegin);
    const long max = std::min<long>(n + m, static_cast<long>(kMaxEditDistance));
    const long offset = max + 1;
    std::vector<long> v(static_cast<std::size_t>(2 * max + 3), 0);
    std::vector<std::vector<long>> trace;
    long found = -1;
    for (long d = 0; d <= max && found < 0; ++d) {
        trace.push_back(v);
        for (long k = -d; k <= d; k += 2) {
            long x;
            if (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1])) {
                x = v[offset + k + 1];
            } else {
                x = v[offset + k - 1] + 1;
            }
            long y = x - k;
            while (x < n && y < m && Same(a[aBegin + x], b[bBegin + y])) {
                ++x;
                ++y;
            }
            v[offset + k] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
    }
    if (found < 0) {
        for (std::size_t i = aBegin; i < aEnd; ++i) edits.push_back({Op::Remove, i, 0});
        for (std::size_t j = bBegin; j < bEnd; ++j) edits.push_back({Op::Add, 0, j});
        return;
    }
    // Walk back from the end through the kept snapshots.
    std::vector<Edit> reversed;
    long x = n, y = m;
    for (long d = found; d > 0; --d) {
        const std::vector<long>& prior = trace[static_cast<std::size_t>(d)];
        const long k = x - y;
        long priorK;
        if (k == -d || (k != d && prior[offset + k - 1] < prior[offset + k + 1])) {
            priorK = k + 1;
        } else {
            priorK = k - 1;
        }
        const long priorX = prior[offset + priorK];
        const long priorY = priorX - priorK;
        while (x > priorX && y > priorY) {
            --x;
            --y;
            reversed.push_back({Op::Keep, aBegin + x, bBegin + y});
        }
        if (x == priorX) {
            --y;
            reversed.push_back({Op::Add, 0, bBegin + y});
        } else {
            --x;
            reversed.push_back({Op::Remove, aBegin + x, 0});
        }
    }
    while (x > 0 && y > 0) {
        --x;
        --y;
        reversed.push_back({Op::Keep, aBegin + x, bBegin + y});
    }
    edits.insert(edits.end(), reversed.rbegin(), reversed.rend());
}

std::vector<Edit> EditScript(const std::vector<Line>& a, const std::vector<Line>& b) {
    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && Same(a[prefix], b[prefix])) ++prefix;
    std::size_t suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           Same(a[a.size() - 1 - suffix], b[b.size() - 1 - suffix])) {
        ++suffix;
    }
    std::vector<Edit> edits;
    for (std::size_t i = 0; i < prefix; ++i) edits.push_back({Op::Keep, i, i});
    MiddleEdits(a, prefix, a.size() - suffix, b, prefix, b.size() - suffix, edits);
    for (std::size_t i = suffix; i > 0; --i) {
        edits.push_back({Op::Keep, a.size() - i, b.size() - i});
    }
    return edits;
}

// "start,count" as diff -u writes a range: the count left out when it is 1;
// an empty range named by the line before it.
std::wstring Range(std::size_t first, std::size_t count) {
    if (count == 0) return std::to_wstring(first) + L",0";
    if (count == 1) return std::to_wstring(first + 1);
    return std::to_wstring(first + 1) + L"," + std::to_wstring(count);
}

void AppendLine(std::wstring& out, wchar_t mark, const Line& line) {
    out += mark;
    out += line.text;
    out += L'\n';
    if (!line.endsWithNewline) out += L"\\ No newline at end of file\n";
}

}  // namespace

std::wstring UnifiedDiff(const std::wstring& before, const std::wstring& after,
                         const std::wstring& beforeLabel, const std::wstring& afterLabel) {
    if (before == after) return std::wstring();
    const std::vector<Line> a = SplitLines(before);
    const std::vector<Line> b = SplitLines(after);
    const std::vector<Edit> edits = EditScript(a, b);

    std::wstring out = L"--- " + beforeLabel + L"\n+++ " + afterLabel + L"\n";
    std::size_t i = 0;
    while (i < edits.size()) {
        if (edits[i].op == Op::Keep) {
            ++i;
            continue;
        }
        // A hunk: from kContext kept lines before the first change to
        // kContext kept lines after the last change that is no more than
        // 2 * kContext kept lines from the one before it.
        const std::size_t start = i >= kContext ? i - kContext : 0;
        std::size_t end = i;
        std::size_t lastChange = i;
        while (end < edits.size()) {
            if (edits[end].op != Op::Keep) {
                lastChange = end;
            } else if (end - lastChange > 2 * kContext) {
                break;
            }
            ++end;
        }
        end = std::min(edits.size(), lastChange + 1 + kContext);

        std::size_t firstBefore = 0, firstAfter = 0, countBefore = 0, countAfter = 0;
        bool seenBefore = false, seenAfter = false;
        // Lines before the hunk, for the start of an empty range.
        std::size_t linesBefore = 0, linesAfter = 0;
        for (std::size_t e = 0; e < start; ++e) {
            if (edits[e].op != Op::Add) ++linesBefore;
            if (edits[e].op != Op::Remove) ++linesAfter;
        }
        for (std::size_t e = start; e < end; ++e) {
            if (edits[e].op != Op::Add) {
                if (!seenBefore) firstBefore = edits[e].before;
                seenBefore = true;
                ++countBefore;
            }
            if (edits[e].op != Op::Remove) {
                if (!seenAfter) firstAfter = edits[e].after;
                seenAfter = true;
                ++countAfter;
            }
        }
        if (!seenBefore) firstBefore = linesBefore;
        if (!seenAfter) firstAfter = linesAfter;
        out += L"@@ -" + Range(firstBefore, countBefore) + L" +" + Range(firstAfter, countAfter) +
               L" @@\n";

        // Each run of changes as diff writes it: what goes, then what comes.
        std::size_t e = start;
        while (e < end) {
            if (edits[e].op == Op::Keep) {
                AppendLine(out, L' ', a[edits[e].before]);
                ++e;
                continue;
            }
            std::size_t runEnd = e;
            while (runEnd < end && edits[runEnd].op != Op::Keep) ++runEnd;
            for (std::size_t r = e; r < runEnd; ++r) {
                if (edits[r].op == Op::Remove) AppendLine(out, L'-', a[edits[r].before]);
            }
            for (std::size_t r = e; r < runEnd; ++r) {
                if (edits[r].op == Op::Add) AppendLine(out, L'+', b[edits[r].after]);
            }
            e = runEnd;
        }
        i = end;
    }
    return out;
}

}  // namespace morvane::tool
