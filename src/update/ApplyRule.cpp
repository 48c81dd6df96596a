#include "update/ApplyRule.h"

#include "errors/Exception.h"
#include "errors/MessageNumbers.h"
#include "model/ContentRule.h"
#include "model/PathRule.h"
#include "model/ReplaceRule.h"
#include "update/PathRuleStep.h"
#include "update/StreamedRules.h"

#include <new>

namespace morvane {

namespace {

bool ApplyContentRule(const ContentRule& rule, FileEntry& entry, bool existed, std::wstring& text,
                      RuleEffects* effects) {
    if (!rule.Apply(entry, existed, text)) return false;
    if (effects != nullptr) effects->changeUnknown = true;
    if (effects != nullptr && existed) {
        if ((rule.Options & RuleOption::AppendText) != 0) {
            effects->appended = effects->appended || !rule.Text.empty();
        } else if ((rule.Options & RuleOption::ReplaceContent) != 0) {
            effects->replacedWhole = true;
        }
    }
    return true;
}

bool ApplyReplaceRule(const ReplaceRule& rule, std::wstring& text, RuleEffects* effects) {
    std::size_t matches = 0;
    if (!rule.Apply(text, matches)) return false;
    if (effects != nullptr) {
        effects->Add(rule, matches);
        effects->changeUnknown = effects->changeUnknown || matches > 0;
    }
    return true;
}

bool ApplyRuleOfKind(const UpdateRule& rule, FileEntry& entry, bool existed, std::wstring& text,
                     RuleEffects* effects) {
    return VisitRule(
        rule,
        [&](const ContentRule& content) {
            return ApplyContentRule(content, entry, existed, text, effects);
        },
        [&](const ReplaceRule& replace) {
            if (replace.Refused()) return false;
            switch (replace.Mode()) {
                case FindMode::Path:
                    ApplyPathRuleStep(replace, entry, text, effects);
                    return true;
                case FindMode::PlainText:
                case FindMode::Expression:
                    return ApplyReplaceRule(replace, text, effects);
            }
            return false;
        });
}

}  // namespace

void ApplyRule(const UpdateRule& rule, FileEntry& entry, bool existed, std::wstring& text,
               RuleEffects* effects) {
    bool applied = false;
    try {
        applied = ApplyRuleOfKind(rule, entry, existed, text, effects);
    } catch (const std::bad_alloc&) {
        if (effects != nullptr) effects->failed = &rule;
        throw FileFailure(MessageNumber::RuleTooLarge, entry.Path);
    }
    if (applied) return;
    if (effects != nullptr) effects->failed = &rule;
    throw FileFailure(MessageNumber::RuleFailed, entry.Path);
}

void ApplyRules(const FileSet& set, FileEntry& entry, bool existed, std::wstring& text,
                RuleEffects* effects) {
    for (const UpdateRule* rule : set.SortedRules())
        ApplyRule(*rule, entry, existed, text, effects);
}

void ApplyRulesBeforeStream(const FileSet& set, FileEntry& entry, bool existed, std::wstring& text,
                            std::size_t limit, RulesLeft& left, RuleEffects* effects) {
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
            return;
        }
        ApplyRule(*rules[i], entry, existed, text, effects);
    }
}

}  // namespace morvane
