// The replace of a regular-expression rule by the fast engine: a
// backtracking matcher that keeps its state on the heap, not on the stack,
// so it needs no large stack and no thread, and that gives up with an error
// instead of running without end.
#pragma once

#include "text/CaseTable.h"

#include <cstddef>
#include <string>

namespace morvane {

enum class BoostResult {
    Replaced,  // the text holds the result
    GaveUp,    // too complex or too large for the engine; the text is unchanged
};

// Replaces in `text` the matches of `enginePattern` (from BoostEnginePattern,
// so it cannot match the empty string) from left to right without
// overlapping, every one or only the first, by `format` (the ECMAScript
// replacement syntax). Letters fold through `table` when `ignoreCase`.
// With a `lineLiteral` (from LineWindowLiteral of the same pattern), only the
// lines that hold it are searched, with the same result. Raises
// CaseMappingFailed and std::bad_alloc, with `text` unchanged. On Replaced,
// `matches` (when given) holds the number of matches replaced.
BoostResult BoostReplace(std::wstring& text, const std::wstring& enginePattern,
                         const std::wstring& format, bool ignoreCase, bool firstOnly,
                         const CaseTable& table, const std::wstring& lineLiteral = std::wstring(),
                         std::size_t* matches = nullptr);

}  // namespace morvane
