// ActionData texts for tests, written the way the immediate action writes
// them: properties, then the rows of QX_MorvaneSet, then those of QX_Morvane,
// joined with the format's own separators, each field at the position the
// format names for it. The typed rows give the usual case; the text rows let
// a test write any field as it likes (a number with letters after it, a short
// row).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvane::test {

// The fields of one row, as texts.
using TextRow = std::vector<std::wstring>;

// The fields joined by the field separator.
std::wstring RowText(const TextRow& fields);
// The rows joined by the row separator.
std::wstring SectionText(const std::vector<TextRow>& rows);
// The sections joined by the section separator.
std::wstring JoinSections(const std::vector<std::wstring>& sections);

// The four properties the immediate action writes, in its order.
struct PropertyValues {
    std::wstring productCode;
    std::wstring rollbackDisabled;
    std::wstring testFileName;
    std::wstring testDirectory;
};
std::wstring PropertiesSection(const PropertyValues& values);

// One row of QX_MorvaneSet; options are SetOption bits.
struct SetRow {
    std::wstring key, fileName, excluded, directory;
    std::int32_t options;
    std::wstring component = L"Comp";
};

// One row of QX_Morvane; options are RuleOption bits.
struct RuleRow {
    std::wstring set, find, replace;
    std::int32_t options, order, fileEncoding;
};

TextRow SetFields(const SetRow& row);
TextRow RuleFields(const RuleRow& row);

// Section 0 holds ProductCode `product` and RollbackDisabled
// `rollbackDisabled`, the two test properties empty.
std::wstring ActionDataText(const std::vector<SetRow>& sets, const std::vector<RuleRow>& rules,
                            const std::wstring& product,
                            const std::wstring& rollbackDisabled = L"");

}  // namespace morvane::test
