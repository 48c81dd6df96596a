#include "update/RuleEffects.h"

namespace morvane {

bool RuleEffects::AnyMatch() const {
    for (const RuleMatches& m : matches) {
        if (m.matches > 0) return true;
    }
    return false;
}

EditChange RuleEffects::TextChange() const {
    if (changeUnknown || surelyChanged > 1) return EditChange::Unknown;
    return surelyChanged == 1 ? EditChange::Some : EditChange::None;
}

void RuleEffects::Add(const ReplaceRule& rule, std::size_t count) {
    for (RuleMatches& m : matches) {
        if (m.rule == &rule) {
            m.matches += count;
            return;
        }
    }
    matches.push_back(RuleMatches{&rule, count});
}

}  // namespace morvane
