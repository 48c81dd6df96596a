#include "update/PathRuleStep.h"

#include "errors/Exception.h"
#include "errors/MessageNumbers.h"
#include "model/PathRule.h"
#include "structured/StructuredFailure.h"

namespace morvane {

namespace {

std::int32_t NumberOf(StructuredFault fault) {
    switch (fault) {
        case StructuredFault::NotWellFormed:
            return MessageNumber::NotWellFormed;
        case StructuredFault::DeclaresEntities:
            return MessageNumber::DeclaresEntities;
        case StructuredFault::TooDeep:
            return MessageNumber::NestsTooDeep;
        case StructuredFault::CannotEdit:
            return MessageNumber::PathCannotEdit;
        case StructuredFault::InvalidPath:
        case StructuredFault::InvalidValue:
            break;
    }
    return MessageNumber::RuleFailed;
}

}  // namespace

void ApplyPathRuleStep(const ReplaceRule& rule, const FileEntry& entry, std::wstring& text,
                       RuleEffects* effects) {
    std::size_t matches = 0;
    EditChange change = EditChange::Unknown;
    try {
        matches = ApplyPathRule(rule, text, &change);
    } catch (const StructuredFailure& failure) {
        if (effects != nullptr) effects->failed = &rule;
        const std::int32_t number = NumberOf(failure.fault);
        if (number == MessageNumber::RuleFailed) {
            throw FileFailure(number, entry.Path);
        }
        const LineColumn at = LineColumnAt(text.data(), text.size(), failure.offset);
        const std::wstring order = std::to_wstring(rule.Order);
        const std::wstring line = std::to_wstring(at.line);
        const std::wstring column = std::to_wstring(at.column);
        throw Exception(number, {entry.Path.c_str(), rule.SetKey.c_str(), order.c_str(),
                                 line.c_str(), column.c_str(), failure.reason, nullptr});
    }
    if (effects == nullptr) return;
    effects->Add(rule, matches);
    if (change == EditChange::Some) ++effects->surelyChanged;
    effects->changeUnknown = effects->changeUnknown || change == EditChange::Unknown;
}

}  // namespace morvane
