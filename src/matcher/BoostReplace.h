// The replace of a regular-expression rule by the fast engine: a
// backtracking matcher that keeps its state on the heap, not on the stack,
// so it needs no large stack and no thread, and that gives up with an error
// instead of running without end.
#pragma once

#include "text/CaseTable.h"

#include <cstddef>
#include <memory>
#include <string>

namespace morvane {

enum class BoostResult {
    Replaced,  // the text holds the result
    GaveUp,    // too complex or too large for the engine; the text is unchanged
};

// A pattern in the fast engine's syntax (from BoostEnginePattern), compiled
// at its first replace and kept for every replace after. Not for use from
// two threads at once.
class BoostExpression {
  public:
    // Letters fold through `table`, which must outlive this, when
    // `ignoreCase`.
    BoostExpression(std::wstring enginePattern, bool ignoreCase, const CaseTable& table);
    ~BoostExpression();
    BoostExpression(const BoostExpression&) = delete;
    BoostExpression& operator=(const BoostExpression&) = delete;

  private:
    friend class BoostExpressionUse;
    struct Compiled;

    std::wstring pattern_;
    bool ignoreCase_;
    const CaseTable& table_;
    std::unique_ptr<Compiled> compiled_;
    // The engine could not build the pattern: it never will.
    bool gaveUp_ = false;
};

// BoostReplace below with `expression`, compiled at its first replace: one
// the engine cannot build gives up then and at every replace after; a
// compile that raised (the case mapping, memory) is tried again at the next.
BoostResult BoostReplace(std::wstring& text, BoostExpression& expression,
                         const std::wstring& format, bool firstOnly,
                         const std::wstring& lineLiteral = std::wstring(),
                         std::size_t* matches = nullptr);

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
