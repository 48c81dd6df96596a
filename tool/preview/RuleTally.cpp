#include "preview/RuleTally.h"

namespace morvane::tool {

std::vector<RuleTally> TallyRules(const PreviewSetReport& set) {
    std::vector<RuleTally> tallies;
    for (const RuleMatches& total : set.totals.matches) {
        RuleTally tally;
        tally.order = total.rule != nullptr ? total.rule->Order : 0;
        tally.matches = total.matches;
        for (const PreviewFileReport& file : set.files) {
            for (const RuleMatches& inFile : file.report.effects.matches) {
                if (inFile.rule == total.rule && inFile.matches > 0) ++tally.files;
            }
        }
        tallies.push_back(tally);
    }
    return tallies;
}

}  // namespace morvane::tool
