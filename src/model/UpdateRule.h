// An update rule: one row of the QX_Morvane table, the base of the two rule
// kinds. Rules are owned through this base; destroying one through it
// releases all of its data. Code that treats the kinds differently visits
// the rule (VisitRule), so that a new kind cannot be added without every
// such place handling it.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "actiondata/ActionDataSchema.h"
#include "model/RuleKind.h"

namespace morvane {

class ContentRule;
class ReplaceRule;

// A rule as the type of its kind.
using RuleAsKind = std::variant<const ContentRule*, const ReplaceRule*>;

class UpdateRule {
  public:
    UpdateRule(std::wstring setKey, std::int32_t options, std::int32_t order)
        : SetKey(std::move(setKey)), Options(options), Order(order) {}
    virtual ~UpdateRule() = default;
    UpdateRule(const UpdateRule&) = delete;
    UpdateRule& operator=(const UpdateRule&) = delete;

    // This rule as the type of its kind (never null).
    virtual RuleAsKind AsKind() const = 0;

    // Column MorvaneSet: the Key of the owning file set.
    std::wstring SetKey;
    // Column Options (RuleOption bits, actiondata/ActionDataSchema.h).
    std::int32_t Options = 0;
    // Column Order: a set's rules apply in ascending Order.
    std::int32_t Order = 0;
};

// Calls the one of `handlers` that takes `rule`'s kind (const ContentRule&,
// const ReplaceRule&) and returns what it returns; every handler must return
// the same type. Does not compile unless some handler takes each kind.
template <typename... Handlers>
decltype(auto) VisitRule(const UpdateRule& rule, Handlers&&... handlers) {
    struct EachKind : std::decay_t<Handlers>... {
        using std::decay_t<Handlers>::operator()...;
    };
    EachKind each{std::forward<Handlers>(handlers)...};
    return std::visit([&each](const auto* typed) -> decltype(auto) { return each(*typed); },
                      rule.AsKind());
}

}  // namespace morvane
