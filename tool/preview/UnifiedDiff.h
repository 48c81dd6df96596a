// The difference of two texts as "diff -u" writes it: "---" and "+++"
// headers, then hunks of changed lines with three lines of context around
// them, "-" for a line that goes, "+" for one that comes, " " for context.
#pragma once

#include <string>

namespace morvane::tool {

// Empty text when `before` and `after` are equal. Lines end at "\n", which
// is not shown; a CR before it stays part of the line. A last line without
// "\n" is followed by "\ No newline at end of file". Hunks whose context
// would touch or overlap are one hunk. For texts whose lines differ in
// very many places the diff may not be the shortest one, but it is always
// exact.
std::wstring UnifiedDiff(const std::wstring& before, const std::wstring& after,
                         const std::wstring& beforeLabel, const std::wstring& afterLabel);

}  // namespace morvane::tool
