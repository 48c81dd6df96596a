#include "support/ActionDataText.h"

#include "actiondata/ActionDataFormat.h"

namespace morvane::test {
namespace {

std::wstring Join(const std::vector<std::wstring>& parts, wchar_t separator) {
    std::wstring out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

}  // namespace

std::wstring RowText(const TextRow& fields) { return Join(fields, kFieldSeparator); }

std::wstring SectionText(const std::vector<TextRow>& rows) {
    std::vector<std::wstring> texts;
    texts.reserve(rows.size());
    for (const TextRow& row : rows) texts.push_back(RowText(row));
    return Join(texts, kRowSeparator);
}

std::wstring JoinSections(const std::vector<std::wstring>& sections) {
    return Join(sections, kSectionSeparator);
}

std::wstring PropertiesSection(const PropertyValues& values) {
    return SectionText({{L"ProductCode", values.productCode},
                        {L"RollbackDisabled", values.rollbackDisabled},
                        {L"QX_TEST_MORVANE_FILE_NAME", values.testFileName},
                        {L"QX_TEST_MORVANE_DIRECTORY", values.testDirectory}});
}

TextRow SetFields(const SetRow& row) {
    return {row.key,      row.component, row.fileName,
            row.excluded, row.directory, std::to_wstring(row.options)};
}

TextRow RuleFields(const RuleRow& row) {
    return {row.set,
            row.find,
            row.replace,
            std::to_wstring(row.options),
            std::to_wstring(row.order),
            std::to_wstring(row.fileEncoding)};
}

std::wstring ActionDataText(const std::vector<SetRow>& sets, const std::vector<RuleRow>& rules,
                            const std::wstring& product, const std::wstring& rollbackDisabled) {
    std::vector<TextRow> setRows;
    for (const SetRow& set : sets) setRows.push_back(SetFields(set));
    std::vector<TextRow> ruleRows;
    for (const RuleRow& rule : rules) ruleRows.push_back(RuleFields(rule));
    return JoinSections({PropertiesSection({product, rollbackDisabled, L"", L""}),
                         SectionText(setRows), SectionText(ruleRows)});
}

}  // namespace morvane::test
