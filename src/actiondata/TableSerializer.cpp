#include "actiondata/TableSerializer.h"

#include "actiondata/ActionDataFormat.h"
#include "actiondata/ActionDataSchema.h"
#include "errors/MessageNumbers.h"
#include "installer/EscapedFormatting.h"
#include "installer/InstallerServices.h"
#include "structured/JsonDocument.h"
#include "structured/XmlEdit.h"

#include <cwchar>

#include <algorithm>
#include <array>
#include <vector>
#include <utility>

namespace morvane {
namespace {

using SetColumnList = std::array<ColumnDescriptor, SetField::Count + 1>;
using RuleColumnList = std::array<ColumnDescriptor, RuleField::Count + 1>;

// Every position below Count named; the entry at Count, left empty, ends the
// list.
template <std::size_t N>
constexpr bool EveryFieldNamed(const std::array<ColumnDescriptor, N>& columns) {
    for (std::size_t i = 0; i + 1 < N; ++i) {
        if (columns[i].name == nullptr) return false;
    }
    return columns[N - 1].name == nullptr;
}

// The columns by the positions the loader reads them from.
constexpr SetColumnList SetColumns() {
    SetColumnList columns{};
    columns[SetField::Key] = {SetColumn::Key, false, false};
    columns[SetField::Component] = {SetColumn::Component, false, false};
    columns[SetField::FileName] = {SetColumn::FileName, false, false};
    columns[SetField::ExcludedFileName] = {SetColumn::ExcludedFileName, false, false};
    columns[SetField::Directory] = {SetColumn::Directory, false, true};
    columns[SetField::Options] = {SetColumn::Options, false, false};
    return columns;
}

constexpr RuleColumnList RuleColumns() {
    RuleColumnList columns{};
    columns[RuleField::SetKey] = {RuleColumn::SetKey, false, false};
    columns[RuleField::FindPattern] = {RuleColumn::FindPattern, true, false};
    columns[RuleField::ReplacePattern] = {RuleColumn::ReplacePattern, true, false};
    columns[RuleField::Options] = {RuleColumn::Options, false, false};
    columns[RuleField::Order] = {RuleColumn::Order, false, false};
    columns[RuleField::FileEncoding] = {RuleColumn::FileEncoding, false, false};
    return columns;
}

constexpr SetColumnList kSetColumns = SetColumns();
constexpr RuleColumnList kRuleColumns = RuleColumns();
static_assert(EveryFieldNamed(kSetColumns), "a field of the file-set section has no column");
static_assert(EveryFieldNamed(kRuleColumns), "a field of the rule section has no column");

const wchar_t* const kNoOrder[] = {nullptr};
const wchar_t* const kByOrder[] = {RuleColumn::Order, nullptr};
const wchar_t* const kSetKey[] = {SetColumn::Key, nullptr};
const wchar_t* const kRuleKey[] = {RuleColumn::SetKey, RuleColumn::Order, nullptr};

bool IsTrueCondition(MSIHANDLE install, const std::wstring& condition) {
    return MsiEvaluateConditionW(install, condition.c_str()) == MSICONDITION_TRUE;
}

std::wstring ComponentCondition(const std::wstring& c) {
    return L"((?" + c + L"=2) AND ($" + c + L"=3))" + L" OR " + L"(?" + c + L" = $" + c + L")";
}

bool PassesRowChecks(const TableDescriptor& table, MSIHANDLE install, const TableRow& row,
                     const RowFilter& filter) {
    if (filter && !filter(table.name, install, row)) return false;
    if (table.conditionColumn != nullptr &&
        !IsTrueCondition(install, DatabaseView::FieldOf(row, table.conditionColumn))) {
        return false;
    }
    if (table.componentColumn != nullptr &&
        !IsTrueCondition(install,
                         ComponentCondition(DatabaseView::FieldOf(row, table.componentColumn)))) {
        return false;
    }
    return true;
}

// A key value as a report shows it: a control character would end up in the
// installer's log as it is, so it is shown as '?'.
std::wstring Printable(std::wstring text) {
    for (wchar_t& c : text) {
        if (c < L' ') c = L'?';
    }
    return text;
}

// "table T, row (K1, K2), column C". Only key values and names: the value
// itself may be a secret formatted into a pattern, and stays out of the log.
std::wstring ValueName(const TableDescriptor& table, const TableRow& row, std::size_t rowNumber,
                       const wchar_t* column) {
    std::wstring key;
    for (const wchar_t* const* name = table.keyColumns; name != nullptr && *name != nullptr;
         ++name) {
        if (!key.empty()) key += L", ";
        key += Printable(DatabaseView::FieldOf(row, *name));
    }
    if (key.empty()) key = std::to_wstring(rowNumber);
    return L"table " + std::wstring(table.name) + L", row (" + key + L"), column " + column;
}

// A property's value escaped for XML, wherever in a document it goes: an
// attribute in either quote or element content.
std::wstring EscapedForXml(const std::wstring& value) {
    std::wstring out;
    for (const wchar_t c : EscapeXmlAttribute(value, L'"')) {
        if (c == L'\'') {
            out += L"&apos;";
        } else {
            out += c;
        }
    }
    return out;
}

// A property's value escaped for the inside of a JSON string.
std::wstring EscapedForJson(const std::wstring& value) {
    const std::wstring quoted = JsonStringOf(value);
    return quoted.substr(1, quoted.size() - 2);
}

// The value of a formatted column. A rule's ReplacePattern with EscapeXml or
// EscapeJson has the values of its references escaped; every other value is
// formatted as it is.
std::wstring FormattedValue(const TableDescriptor& table, const ColumnDescriptor& column,
                            const TableRow& row, MSIHANDLE install, const std::wstring& value) {
    if (std::wcscmp(table.name, kRuleTable) == 0 &&
        std::wcscmp(column.name, RuleColumn::ReplacePattern) == 0) {
        const std::int32_t options = static_cast<std::int32_t>(
            std::wcstol(DatabaseView::FieldOf(row, RuleColumn::Options).c_str(), nullptr, 10));
        if ((options & RuleOption::EscapeXml) != 0) {
            return FormatTextEscaped(install, value, EscapedForXml);
        }
        if ((options & RuleOption::EscapeJson) != 0) {
            return FormatTextEscaped(install, value, EscapedForJson);
        }
    }
    return FormatText(install, value);
}

// Appends the row's fields to `out`; raises RefusedValue at a value that
// holds a separator.
void WriteRow(const TableDescriptor& table, MSIHANDLE install, const TableRow& row,
              std::size_t rowNumber, std::wstring& out) {
    // A fetched row with fewer columns than the descriptor ends the row early.
    std::size_t written = 0;
    for (const ColumnDescriptor* column = table.columns;
         column != nullptr && column->name != nullptr && written < row.size(); ++column) {
        std::wstring value = DatabaseView::FieldOf(row, column->name);
        if (column->directory && !value.empty()) value = GetProperty(install, value);
        // "[~]" formats to a NUL, at which an installer may cut the formatted
        // text: the pattern would arrive shorter than written, without a
        // word. It is refused as a NUL the text keeps is.
        const bool makesNul = column->format && value.find(L"[~]") != std::wstring::npos;
        if (column->format) value = FormattedValue(table, *column, row, install, value);
        if (makesNul || CannotBeCarried(value)) {
            throw RefusedValue(ValueName(table, row, rowNumber, column->name));
        }
        if (written > 0) out += kFieldSeparator;
        out += value;
        ++written;
    }
}

// The texts of a row's key columns, in order.
std::vector<std::wstring> KeyTexts(const TableDescriptor& table, const TableRow& row) {
    std::vector<std::wstring> texts;
    for (const wchar_t* const* column = table.keyColumns; column != nullptr && *column != nullptr;
         ++column) {
        texts.push_back(DatabaseView::FieldOf(row, *column));
    }
    return texts;
}

// The fetched rows in the order they are written, each with its place in
// the database's result (which names a row without key columns).
std::vector<std::pair<std::size_t, const TableRow*>> RowsInWritingOrder(
    const TableDescriptor& table, const std::vector<TableRow>& rows) {
    std::vector<std::pair<std::size_t, const TableRow*>> ordered;
    ordered.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) ordered.emplace_back(i + 1, &rows[i]);
    if (table.inKeyOrder) {
        std::stable_sort(ordered.begin(), ordered.end(), [&](const auto& a, const auto& b) {
            const std::vector<std::wstring> left = KeyTexts(table, *a.second);
            const std::vector<std::wstring> right = KeyTexts(table, *b.second);
            return std::lexicographical_compare(left.begin(), left.end(), right.begin(),
                                                right.end(), KeyTextFirst);
        });
    }
    return ordered;
}

void WriteSection(const TableDescriptor& table, DatabaseView& view, MSIHANDLE install,
                  const RowFilter& filter, std::wstring& out) {
    // A table that is missing or cannot be read simply has no rows.
    view.Query(table.name, table.orderBy, nullptr);
    bool first = true;
    for (const auto& [rowNumber, fetched] : RowsInWritingOrder(table, view.Rows())) {
        const TableRow& row = *fetched;
        if (!PassesRowChecks(table, install, row, filter)) continue;
        if (!first) out += kRowSeparator;
        WriteRow(table, install, row, rowNumber, out);
        first = false;
    }
}

}  // namespace

bool KeyTextFirst(const std::wstring& a, const std::wstring& b) { return a < b; }

const TableDescriptor TableDescriptors[] = {
    {kSetTable, kSetColumns.data(), kNoOrder, nullptr, nullptr, kSetKey, true},
    {kRuleTable, kRuleColumns.data(), kByOrder, nullptr, nullptr, kRuleKey, false},
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false},
};

const wchar_t* const SerializedPropertyNames[] = {
    PropertyName::ProductCode,
    PropertyName::RollbackDisabled,
    PropertyName::TestFileName,
    PropertyName::TestDirectory,
    nullptr,
};

namespace {

// A property written only when it has a value: the list of the sets a run
// gives back, the product code an upgrade removes this version for.
void SerializeWhenSet(MSIHANDLE install, const wchar_t* name, std::wstring& text) {
    const std::wstring value = GetProperty(install, name);
    if (value.empty()) return;
    if (CannotBeCarried(value)) throw RefusedValue(L"property " + std::wstring(name));
    text += kRowSeparator;
    text += name;
    text += kFieldSeparator;
    text += value;
}

}  // namespace

Exception RefusedValue(const std::wstring& where) {
    return Exception(MessageNumber::ControlCharacter, {where.c_str(), nullptr});
}

void SerializeProperties(MSIHANDLE install, std::wstring& text) {
    if (!text.empty()) text += kSectionSeparator;
    for (const wchar_t* const* name = SerializedPropertyNames; *name != nullptr; ++name) {
        const std::wstring value = GetProperty(install, *name);
        if (CannotBeCarried(value)) throw RefusedValue(L"property " + std::wstring(*name));
        if (name != SerializedPropertyNames) text += kRowSeparator;
        text += *name;
        text += kFieldSeparator;
        text += value;
    }
    SerializeWhenSet(install, PropertyName::GiveBackSets, text);
    SerializeWhenSet(install, PropertyName::UpgradingProductCode, text);
}

std::wstring SerializeActionData(MSIHANDLE install, DatabaseView& view, const RowFilter& filter) {
    std::wstring data;
    SerializeProperties(install, data);
    data += kSectionSeparator;
    data += SerializeTables(view, install, filter);
    return data;
}

std::wstring SerializeTables(DatabaseView& view, MSIHANDLE install, const RowFilter& filter) {
    return SerializeTables(TableDescriptors, view, install, filter);
}

std::wstring SerializeTables(const TableDescriptor* descriptors, DatabaseView& view,
                             MSIHANDLE install, const RowFilter& filter) {
    std::wstring result;
    for (const TableDescriptor* table = descriptors; table->name != nullptr; ++table) {
        if (table != descriptors) result += kSectionSeparator;
        WriteSection(*table, view, install, filter, result);
    }
    return result;
}

}  // namespace morvane
