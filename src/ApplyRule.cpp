#include "ApplyRule.h"

#include "ContentRule.h"
#include "ReplaceRule.h"

namespace morvane {

bool ApplyRule(const UpdateRule& rule, FileEntry& entry, std::wstring& text) {
    switch (rule.Kind()) {
        case RuleKind::Content:
            if (const auto* content = dynamic_cast<const ContentRule*>(&rule)) {
                return content->Apply(entry, text);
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

}  // namespace morvane
