#include "model/PathRule.h"

#include "structured/JsonEdit.h"
#include "structured/StructuredFailure.h"
#include "structured/XmlEdit.h"

namespace morvane {

StructuredEdit PathEditOf(const ReplaceRule& rule) {
    StructuredEdit edit;
    edit.path = rule.FindPattern;
    edit.value = rule.ReplacePattern;
    if ((rule.Options & RuleOption::DeletePath) != 0) {
        edit.action = StructuredAction::Delete;
    } else if ((rule.Options & RuleOption::CreatePath) != 0) {
        edit.action = StructuredAction::Create;
    }
    edit.firstOnly = (rule.Options & RuleOption::FirstOnly) != 0;
    edit.jsonText = (rule.Options & RuleOption::JsonText) != 0;
    return edit;
}

std::size_t ApplyPathRule(const ReplaceRule& rule, std::wstring& text, EditChange* change) {
    if ((rule.Options & kPathRuleBits) == kPathRuleBits) {
        throw StructuredFailure{StructuredFault::InvalidPath, 0,
                                L"a rule is either an XML path rule or a JSON path rule"};
    }
    constexpr std::int32_t kBoth = RuleOption::CreatePath | RuleOption::DeletePath;
    if ((rule.Options & kBoth) == kBoth) {
        throw StructuredFailure{StructuredFault::InvalidPath, 0,
                                L"a rule either creates or deletes what its path names"};
    }
    const StructuredEdit edit = PathEditOf(rule);
    return (rule.Options & RuleOption::XmlPath) != 0 ? EditXml(text, edit, change)
                                                     : EditJson(text, edit, change);
}

}  // namespace morvane
