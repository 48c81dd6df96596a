/*
 * Builds ActionData texts from the inside out: fields are joined into rows, rows into sections and
 * sections into the whole text, all through one Join with a different separator at each level.
 * Typed rows first become text rows, placed by the format's field indexes, and then take the same
 * path as rows a test wrote by hand. Nothing is escaped, so a separator inside a field splits it,
 * which a test may want.
 */
#include "support/ActionDataText.h"

#include "actiondata/ActionDataFormat.h"

namespace morvane::test {
namespace {

// Separators go between parts only: three parts get two, and one part gets none. No parts and a
// single empty part both give an empty text, so a section without rows looks the same as one with
// a single empty field.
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
    // Sized to the full field count first, so each value can go in by index and a position not
    // assigned would stay an empty field instead of shifting the later ones.
    TextRow fields(SetField::Count);
    fields[SetField::Key] = row.key;
    fields[SetField::Component] = row.component;
    fields[SetField::FileName] = row.fileName;
    fields[SetField::ExcludedFileName] = row.excluded;
    fields[SetField::Directory] = row.directory;
    fields[SetField::Options] = std::to_wstring(row.options);
    return fields;
}

TextRow RuleFields(const RuleRow& row) {
    TextRow fields(RuleField::Count);
    fields[RuleField::SetKey] = row.set;
    fields[RuleField::FindPattern] = row.find;
    fields[RuleField::ReplacePattern] = row.replace;
    fields[RuleField::Options] = std::to_wstring(row.options);
    fields[RuleField::Order] = std::to_wstring(row.order);
    fields[RuleField::FileEncoding] = std::to_wstring(row.fileEncoding);
    return fields;
}

std::wstring ActionDataText(const std::vector<SetRow>& sets, const std::vector<RuleRow>& rules,
                            const std::wstring& product, const std::wstring& rollbackDisabled) {
    std::vector<TextRow> setRows;
    for (const SetRow& set : sets) setRows.push_back(SetFields(set));
    std::vector<TextRow> ruleRows;
    for (const RuleRow& rule : rules) ruleRows.push_back(RuleFields(rule));
    // Every section has its place from the start. Without sets or rules the section is an empty
    // text, but its separator is still written, so the sections after it keep their index.
    std::vector<std::wstring> sections(ActionDataSectionIndex::Count);
    sections[ActionDataSectionIndex::Properties] =
        PropertiesSection({product, rollbackDisabled, L"", L""});
    sections[ActionDataSectionIndex::FileSets] = SectionText(setRows);
    sections[ActionDataSectionIndex::Rules] = SectionText(ruleRows);
    return JoinSections(sections);
}

}  // namespace morvane::test
