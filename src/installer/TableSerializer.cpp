/*
 * Turns properties and table rows into one separated text. For each entry of a descriptor list,
 * SectionText queries the shared view, drops rows through PassesRowChecks and has RowText lay out
 * the fields. The view holds one result at a time, so a section is finished before the next query
 * replaces its rows. Table fields carry no names, so empty fields and sections must still take
 * their place.
 */
#include "installer/TableSerializer.h"

#include "actiondata/ActionDataFormat.h"
#include "installer/InstallerServices.h"

namespace morvane {
namespace {

const ColumnDescriptor kSetColumns[] = {
    {L"Key", false, false},      {L"Component", false, false},
    {L"FileName", false, false}, {L"ExcludedFileName", false, false},
    {L"Directory", false, true}, {L"Options", false, false},
    {nullptr, false, false},
};

const ColumnDescriptor kRuleColumns[] = {
    {L"MorvaneSet", false, false}, {L"FindPattern", true, false}, {L"ReplacePattern", true, false},
    {L"Options", false, false},    {L"Order", false, false},      {L"FileEncoding", false, false},
    {nullptr, false, false},
};

const wchar_t* const kNoOrder[] = {nullptr};
const wchar_t* const kByOrder[] = {L"Order", nullptr};

// An empty condition evaluates to MSICONDITION_NONE and a malformed one to MSICONDITION_ERROR, so
// both count as not true.
bool IsTrueCondition(MSIHANDLE install, const std::wstring& condition) {
    return MsiEvaluateConditionW(install, condition.c_str()) == MSICONDITION_TRUE;
}

// With c = Main, installed state 2 and action state 3 (being installed) pass, and so do 3 and 3; 3
// and 2 (being removed) fail.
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

std::wstring RowText(const TableDescriptor& table, MSIHANDLE install, const TableRow& row) {
    std::wstring text;
    // A fetched row with fewer columns than the descriptor ends the row early.
    std::size_t written = 0;
    for (const ColumnDescriptor* column = table.columns;
         column != nullptr && column->name != nullptr && written < row.size(); ++column) {
        // A column the row lacks reads as empty text and is written as an empty field, so the
        // fields after it keep their positions.
        std::wstring value = DatabaseView::FieldOf(row, column->name);
        if (column->directory && !value.empty()) value = GetProperty(install, value);
        if (column->format) value = FormatText(install, value);
        if (written > 0) text += kFieldSeparator;
        text += value;
        ++written;
    }
    return text;
}

std::wstring SectionText(const TableDescriptor& table, DatabaseView& view, MSIHANDLE install,
                         const RowFilter& filter) {
    // A table that is missing or cannot be read simply has no rows.
    view.Query(table.name, table.orderBy, nullptr);
    std::wstring section;
    // A flag rather than a test for empty text: a row whose only field is empty adds nothing to
    // the section, yet the next row still needs its separator.
    bool first = true;
    for (const TableRow& row : view.Rows()) {
        if (!PassesRowChecks(table, install, row, filter)) continue;
        if (!first) section += kRowSeparator;
        section += RowText(table, install, row);
        first = false;
    }
    return section;
}

}  // namespace

// Both tables leave the condition and component columns null, so for them only a caller's filter
// can drop a row.
const TableDescriptor TableDescriptors[] = {
    {L"QX_MorvaneSet", kSetColumns, kNoOrder, nullptr, nullptr},
    {L"QX_Morvane", kRuleColumns, kByOrder, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

const wchar_t* const SerializedPropertyNames[] = {
    L"ProductCode", L"RollbackDisabled", L"QX_TEST_MORVANE_FILE_NAME", L"QX_TEST_MORVANE_DIRECTORY",
    nullptr,
};

void SerializeProperties(MSIHANDLE install, std::wstring& output) {
    if (!output.empty()) output += kSectionSeparator;
    for (const wchar_t* const* name = SerializedPropertyNames; *name != nullptr; ++name) {
        const std::wstring value = GetProperty(install, *name);
        if (name != SerializedPropertyNames) output += kRowSeparator;
        output += *name;
        output += kFieldSeparator;
        output += value;
    }
}

std::wstring SerializeTables(DatabaseView& view, MSIHANDLE install, const RowFilter& filter) {
    return SerializeTables(TableDescriptors, view, install, filter);
}

std::wstring SerializeTables(const TableDescriptor* descriptors, DatabaseView& view,
                             MSIHANDLE install, const RowFilter& filter) {
    std::wstring result;
    for (const TableDescriptor* table = descriptors; table->name != nullptr; ++table) {
        // Goes by position, not content: texts A, empty and C give A U+0003 U+0003 C. The result
        // has no leading separator; a caller that appends it to the properties section has to add
        // one.
        if (table != descriptors) result += kSectionSeparator;
        result += SectionText(*table, view, install, filter);
    }
    return result;
}

}  // namespace morvane
