#include "update/StreamedRules.h"

#include "matcher/LiteralReplace.h"
#include "matcher/ReplaceFormat.h"

#include <memory>

namespace morvane {

const ReplaceRule* AsStreamableRule(const UpdateRule& rule) {
    const ReplaceRule* replace = AsReplaceRule(rule);
    if (replace == nullptr || replace->Mode() != FindMode::PlainText ||
        replace->FindPattern.empty()) {
        return nullptr;
    }
    const ReplaceFormat format(replace->ReplacePattern, 0);
    return format.LengthForMatch(replace->FindPattern.size()) >= 0 ? replace : nullptr;
}

bool StreamedRules::SendTo(TextSink& sink) const {
    if (rules_.empty()) return WholeText(text_).SendTo(sink);
    // Each rule's replacer passes its result to the next one's, the last
    // one's to the sink.
    std::vector<std::unique_ptr<LiteralReplacer>> stages(rules_.size());
    TextSink* next = &sink;
    for (std::size_t i = rules_.size(); i-- > 0;) {
        const ReplaceRule& rule = *rules_[i];
        stages[i] = std::make_unique<LiteralReplacer>(rule.FindPattern, rule.ReplacePattern,
                                                      rule.Flags(), table_, *next);
        next = stages[i].get();
    }
    if (!text_.empty() && !stages.front()->Append(text_.data(), text_.size())) return false;
    for (const std::unique_ptr<LiteralReplacer>& stage : stages) {
        if (!stage->Finish()) return false;
    }
    for (std::size_t i = 0; i < stages.size(); ++i) matches_[i] = stages[i]->Matches();
    return true;
}

bool StreamedRules::LeavesTextAsItIs() const {
    if (rules_.empty()) return true;
    ComparingSink compared(text_);
    return SendTo(compared) && compared.Same();
}

}  // namespace morvane
