#include "update/PassReport.h"

namespace morvane {

void SetReport::Add(const FileReport& file) {
    switch (file.outcome) {
        case FileOutcome::Unchanged:
            ++unchanged;
            break;
        case FileOutcome::Changed:
            ++changed;
            break;
        case FileOutcome::Created:
            ++created;
            break;
        case FileOutcome::AppendedTo:
            ++appendedTo;
            break;
        case FileOutcome::NotText:
            ++notText;
            break;
        case FileOutcome::Failed:
            ++failed;
            break;
    }
    for (const RuleMatches& m : file.effects.matches) {
        for (RuleMatches& total : matches) {
            if (total.rule == m.rule) total.matches += m.matches;
        }
    }
}

std::vector<const ReplaceRule*> SetReport::RulesThatMatchedNothing() const {
    std::vector<const ReplaceRule*> rules;
    if (failed != 0) return rules;
    for (const RuleMatches& m : matches) {
        if (m.matches == 0) rules.push_back(m.rule);
    }
    return rules;
}

}  // namespace morvane
