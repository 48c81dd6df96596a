// An update rule: one row of the QX_Morvane table, the base of the two rule
// kinds. Rules are owned through this base; destroying one through it
// releases all of its data.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace morvane {

// Bits of QX_Morvane.Options (0x04 and the bits above 0x80 are not read).
// 0x01 to 0x10 act only in a ReplaceRule, 0x20 to 0x80 only in a ContentRule.
struct RuleOption {
    // FindPattern is an ECMAScript regular expression, not plain text.
    static constexpr std::int32_t RegularExpression = 0x01;
    // Matching is case-sensitive.
    static constexpr std::int32_t MatchCase = 0x02;
    // The pattern is enclosed in "\b" before and after.
    static constexpr std::int32_t WholeWord = 0x08;
    // Only the first match in the text is replaced.
    static constexpr std::int32_t FirstOnly = 0x10;
    // A missing file is created with Text; in a set's first ContentRule it
    // also makes the set name one file instead of a mask.
    static constexpr std::int32_t CreateIfMissing = 0x20;
    // Text is appended to an existing file's text.
    static constexpr std::int32_t AppendText = 0x40;
    // Without AppendText, an existing file's whole text becomes Text.
    static constexpr std::int32_t ReplaceContent = 0x80;
};

// The values Kind returns. The engine applies a rule by its kind and skips
// any other value.
struct RuleKind {
    static constexpr int Content = 0;
    static constexpr int Replace = 1;
};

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
    // Column Options (RuleOption bits).
    std::int32_t Options = 0;
    // Column Order: a set's rules apply in ascending Order.
    std::int32_t Order = 0;
};

}  // namespace morvane
