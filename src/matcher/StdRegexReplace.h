// The regular-expression replace of the update rules, made safe for any
// pattern over any text. The standard library's matcher recurses once or
// more per character a repetition takes, its compiler once per term of the
// pattern, and it can backtrack without end. So a pattern that can repeat
// runs on a thread of its own whose stack is sized for the text and the
// pattern, every position the matcher touches checks the stack's depth and
// counts a step, and what would go past either limit fails. A short pattern
// without repeats recurses no deeper than its own size and runs where it is
// called. Nothing overflows the stack; a failure leaves the text as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "matcher/MatchFlags.h"
#include "text/CaseTable.h"

namespace morvane {

struct StdRegexOptions {
    // With wholeWord the pattern is enclosed in "\b" first.
    MatchFlags flags;
    // The table letters fold through when matching ignores case; null: a
    // table of the replace's own. Shared, it must outlive the replace.
    const CaseTable* caseTable = nullptr;
    // Run on the calling thread, whose usable stack ends at `callersStackEnd`
    // (0: not watched), instead of on a thread sized for the match: for a
    // caller that already runs many short replaces on one large stack. The
    // compiler's stack is not watched; the caller must have that much.
    bool onCallersStack = false;
    std::uintptr_t callersStackEnd = 0;
};

// What an attempt to compile a pattern that is kept for many replaces found.
enum class CompileResult {
    Compiled,  // compiled; every later replace uses it
    Invalid,   // not a valid expression, or past the compiler's limits: it never compiles
    NotNow,    // not compiled yet, or the case mapping failed: the next attempt tries again
};

// An ECMAScript expression compiled by the standard library with the
// engine's traits, letters folded through a table unless matching is
// case-sensitive, and kept for every replace made with it. Not for use from
// two threads at once.
class StdExpression {
  public:
    // `pattern` is compiled as it stands; `table` must outlive this.
    StdExpression(std::wstring pattern, bool matchCase, const CaseTable& table);
    ~StdExpression();
    StdExpression(const StdExpression&) = delete;
    StdExpression& operator=(const StdExpression&) = delete;

    const std::wstring& Pattern() const { return pattern_; }

    // Compiles the pattern on the calling thread unless an earlier attempt
    // compiled it or found it Invalid, and answers what the pattern now is.
    // A pattern past LimitPassed is Invalid without being compiled. The
    // caller's stack must hold CompileStack(Pattern()). Raises std::bad_alloc
    // when memory runs out (the next call tries again); nothing else.
    CompileResult Compile();
    // Invalid when LimitPassed refuses the pattern or an earlier attempt
    // found it invalid; else NotNow, or Compiled after a compile. Compiles
    // nothing. Raises std::bad_alloc; nothing else.
    CompileResult Known();

  private:
    friend class StdExpressionUse;
    struct Compiled;

    std::wstring pattern_;
    bool matchCase_;
    const CaseTable& table_;
    std::unique_ptr<Compiled> compiled_;
    bool invalid_ = false;
    bool limitsChecked_ = false;
};

// Replaces in `text` the matches of the ECMAScript `pattern`, from left to
// right without overlapping, by `format` (the ECMAScript replacement syntax:
// $n, $&, $`, $', $$). Answers true when the replace ran to its end; false,
// with `text` unchanged, when the pattern is not a valid expression, the
// match would need more stack or steps than it may take, no thread with the
// stack could be started, or the platform's case mapping is not available.
// On success `matches`, when given, is set to the number of matches replaced.
// Raises std::bad_alloc when memory runs out, which is no fault of the
// pattern; nothing else.
bool ReplaceMatches(std::wstring& text, const std::wstring& pattern, const std::wstring& format,
                    StdRegexOptions options, std::size_t* matches = nullptr);

// The same with `expression` (its pattern already holds any "\b" a whole
// word needs) compiled at its first use, on the stack the match runs on, and
// kept: a compile that failed NotNow is tried again by the next replace.
// Every match or only the first with `firstOnly`; run on a stack sized for
// the match as above.
bool ReplaceMatches(std::wstring& text, StdExpression& expression, const std::wstring& format,
                    bool firstOnly, std::size_t* matches = nullptr);

}  // namespace morvane
