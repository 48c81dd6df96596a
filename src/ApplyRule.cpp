#include "ApplyRule.h"

#include "ContentRule.h"
#include "ReplaceRule.h"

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

}  // namespace morvane
