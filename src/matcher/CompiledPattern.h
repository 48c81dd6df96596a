// A rule's regular expression compiled once for every text it is applied to:
// each engine that runs it (the fast engine where the pattern means the same
// to it, the guarded standard library, which also decides which patterns are
// valid at all) compiles it at its first replace and keeps what it built.
#pragma once

#include "matcher/BoostReplace.h"
#include "matcher/EngineCounts.h"
#include "matcher/MatchFlags.h"
#include "matcher/StdRegexReplace.h"
#include "text/CaseTable.h"

#include <cstddef>
#include <memory>
#include <string>

namespace morvane {

class CompiledPattern {
  public:
    // `pattern` is the ECMAScript expression as the rule writes it (the
    // "\b" of a whole word is added here). Letters fold through `table`,
    // which must outlive this, unless flags.matchCase. Compiles nothing yet.
    // Raises std::bad_alloc.
    CompiledPattern(const std::wstring& pattern, MatchFlags flags, const CaseTable& table);
    ~CompiledPattern();
    CompiledPattern(const CompiledPattern&) = delete;
    CompiledPattern& operator=(const CompiledPattern&) = delete;

    // Replaces the matches in `text` by `format`, as ReplaceExpression
    // (RuleMatcher.h) says. What failed for want of case mapping or memory,
    // a compile included, fails this text alone: the next call tries again.
    // A pattern found invalid is never compiled again and fails every text.
    // Raises std::bad_alloc; nothing else. Not for use from two threads at
    // once.
    bool Replace(std::wstring& text, const std::wstring& format, std::size_t* matches = nullptr);

    // The replaces each engine made, over every call so far.
    const EngineCounts& Engines() const { return engines_; }

  private:
    const MatchFlags flags_;
    StdExpression standard_;
    // Null where the fast engine does not take the pattern.
    std::unique_ptr<BoostExpression> fast_;
    // LineWindowLiteral of the pattern, or empty.
    std::wstring lineLiteral_;
    EngineCounts engines_;
};

}  // namespace morvane
