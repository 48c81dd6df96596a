#include "update/ApplyRule.h"

#include "model/ContentRule.h"
#include "model/ReplaceRule.h"
#include "update/StreamedRules.h"

namespace morvane {

bool ApplyRule(const UpdateRule& rule, FileEntry& entry, bool existed, std::wstring& text) {
    switch (rule.Kind()) {
        case RuleKind::Content:
            if (const auto* content = dynamic_cast<const ContentRule*>(&rule)) {
                return content->Apply(entry, existed, text);
            }
            return true;
        case RuleKind::Replace:
            if (const auto* replace = dynamic_cast<const ReplaceRule*>(&rule)) {
                return replace->Apply(text);
            }
            return true;
        default:
            return true;
    }
}

bool ApplyRules(const FileSet& set, FileEntry& entry, bool existed, std::wstring& text) {
    for (const UpdateRule* rule : set.SortedRules()) {
        if (!ApplyRule(*rule, entry, existed, text)) return false;
    }
    return true;
}

bool ApplyRulesBeforeStream(const FileSet& set, FileEntry& entry, bool existed, std::wstring& text,
                            std::size_t limit, RulesLeft& left) {
    left = RulesLeft();
    const std::vector<const UpdateRule*> rules = set.SortedRules();
    std::size_t streamable = rules.size();
    while (streamable > 0 && AsStreamableRule(*rules[streamable - 1]) != nullptr) --streamable;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (i >= streamable && text.size() > limit) {
            for (std::size_t j = i; j < rules.size(); ++j) {
                left.rules.push_back(AsStreamableRule(*rules[j]));
            }
            left.afterOthers = i > 0;
            return true;
        }
        if (!ApplyRule(*rules[i], entry, existed, text)) return false;
    }
    return true;
}

}  // namespace morvane
