// An update rule: one row of the QX_Morvane table, the base of the two rule
// kinds. Rules are owned through this base; destroying one through it
// releases all of its data.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "actiondata/ActionDataSchema.h"
#include "model/RuleKind.h"

namespace morvane {

class UpdateRule {
  public:
    UpdateRule(std::wstring setKey, std::int32_t options, std::int32_t order)
        : SetKey(std::move(setKey)), Options(options), Order(order) {}
    virtual ~UpdateRule() = default;
    UpdateRule(const UpdateRule&) = delete;
    UpdateRule& operator=(const UpdateRule&) = delete;

    // 1 (RuleKind::Replace) here and in ReplaceRule, 0 (RuleKind::Content) in
    // ContentRule.
    virtual int Kind() const { return RuleKind::Replace; }

    // Column MorvaneSet: the Key of the owning file set.
    std::wstring SetKey;
    // Column Options (RuleOption bits, actiondata/ActionDataSchema.h).
    std::int32_t Options = 0;
    // Column Order: a set's rules apply in ascending Order.
    std::int32_t Order = 0;
};

}  // namespace morvane
