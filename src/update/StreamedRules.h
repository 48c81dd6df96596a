// The plain-text replace rules that end a set's list, applied to a large text
// only as their result is compared and written. Applied in memory, each such
// rule would build its result beside the text; a 32-bit process cannot hold
// two texts of a file of a few hundred megabytes. Streamed, the rules pass
// their result on a piece at a time, and only the text before them is held.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "text/CaseTable.h"
#include "model/ReplaceRule.h"
#include "model/UpdateRule.h"
#include "textfile/TextPieces.h"

namespace morvane {

// Texts longer than this many units go through their last plain-text replace
// rules as they are written.
constexpr std::size_t kStreamedTextLimit = std::size_t{8} << 20;

// `rule` as a rule that a text can go through a piece at a time: a
// ReplaceRule of plain text (not empty, not a path) whose replacement uses neither "$`"
// nor "$'", which stand for text already passed on or still to come; null
// for any other rule.
const ReplaceRule* AsStreamableRule(const UpdateRule& rule);

// A text and the rules it still has to go through, as the source of their
// result. With no rules, the text itself.
class StreamedRules final : public TextSource {
  public:
    // `text` must outlive this and stay as it is.
    StreamedRules(const std::wstring& text, std::vector<const ReplaceRule*> rules)
        : text_(text), rules_(std::move(rules)), matches_(rules_.size(), 0) {}

    bool Empty() const { return rules_.empty(); }

    // Sends the result of the rules, applied in order as ReplaceRule::Apply
    // applies them, to `sink`. Raises CaseMappingFailed when letters must be
    // folded and the platform refuses to map them, and std::bad_alloc.
    bool SendTo(TextSink& sink) const override;

    // Whether the result is the text unit for unit. Goes through the whole
    // result, so that every letter the rules fold has been mapped once
    // before the result is written. Raises as SendTo raises.
    bool LeavesTextAsItIs() const;

    // The rules, in order.
    const std::vector<const ReplaceRule*>& Rules() const { return rules_; }
    // Per rule, in order, how many matches it replaced in the last pass that
    // went through the whole result (SendTo that answered true, or
    // LeavesTextAsItIs); zeros before any such pass.
    const std::vector<std::size_t>& Matches() const { return matches_; }

  private:
    const std::wstring& text_;
    std::vector<const ReplaceRule*> rules_;
    mutable std::vector<std::size_t> matches_;
    // One table for every pass: what a pass has mapped, the next one finds.
    CaseTable table_;
};

}  // namespace morvane
