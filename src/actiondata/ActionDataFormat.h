// The ActionData text that carries properties and table rows from the
// immediate action to the deferred ones: sections separated by U+0003, rows
// within a section by U+0002, fields within a row by U+0001. A separator
// stands only between two neighbours; values are written as they are, with no
// escaping, so a value must not contain a separator character.
#pragma once

#include <string>
#include <vector>

namespace morvane {

constexpr wchar_t kSectionSeparator = L'\x0003';
constexpr wchar_t kRowSeparator = L'\x0002';
constexpr wchar_t kFieldSeparator = L'\x0001';

// One row: its fields, counted from 0.
using ActionDataRow = std::vector<std::wstring>;
// One section: its rows, in order.
using ActionDataSection = std::vector<ActionDataRow>;

// The pieces of `text` between occurrences of `separator`: none for an empty
// text, otherwise one more than the number of separators (pieces may be
// empty).
std::vector<std::wstring> SplitActionData(const std::wstring& text, wchar_t separator);

}  // namespace morvane
