// Writes the ActionData text that the immediate action hands to the deferred
// ones: the properties section, and one section per authoring table with the
// rows that pass the row checks, their flagged columns resolved or formatted.
// Nothing here fails as a whole: an unreadable property or directory gives
// empty text, a table that cannot be queried an empty section. Values are
// written as they are; the writer does not check them for separator
// characters.
#pragma once

#include "installer/DatabaseView.h"
#include "installer/MsiApi.h"

#include <functional>
#include <string>

namespace morvane {

// One column of a serialized table, in the order it is written.
struct ColumnDescriptor {
    const wchar_t* name;  // null ends a column list
    // The value goes through installer formatting (FormatText).
    bool format;
    // The value is a directory identifier: it is replaced by the property of
    // that name, the directory's full path.
    bool directory;
};

// One serialized table.
struct TableDescriptor {
    const wchar_t* name;  // null ends the list
    const ColumnDescriptor* columns;
    // Columns of the ORDER BY clause, ended by null; an empty list (or null)
    // leaves the database's order.
    const wchar_t* const* orderBy;
    // When not null: a row is written only if this column holds a true
    // installer condition.
    const wchar_t* conditionColumn;
    // When not null: a row is written only if the component C this column
    // names passes the installer condition
    // "((?C=2) AND ($C=3)) OR (?C = $C)": installed state absent and action
    // state local, or both states equal.
    const wchar_t* componentColumn;
};

// QX_MorvaneSet, then QX_Morvane, then the entry with the null name. Their
// column lists fix the field positions of sections 1 and 2 of ActionData.
extern const TableDescriptor TableDescriptors[];

// The properties of section 0, in order: ProductCode, RollbackDisabled,
// QX_TEST_MORVANE_FILE_NAME, QX_TEST_MORVANE_DIRECTORY; ended by null.
extern const wchar_t* const SerializedPropertyNames[];

// Decides for each fetched row whether it is written: given the table name,
// the installer handle and the row with its values as fetched (before
// formatting or directory resolution). True keeps the row.
using RowFilter =
    std::function<bool(const std::wstring& table, MSIHANDLE install, const TableRow& row)>;

// Appends section 0 to `output`: one U+0003 first when `output` is not empty,
// then a row "name U+0001 value" for each of SerializedPropertyNames, rows
// separated by U+0002. An unset or unreadable property gives an empty value.
void SerializeProperties(MSIHANDLE install, std::wstring& output);

// One section per entry of TableDescriptors, separated by U+0003 (so always
// one separator fewer than entries, whatever the sections hold). Each table is
// queried through `view`; rows that `filter` (when given), the condition check
// or the component check reject are left out.
std::wstring SerializeTables(DatabaseView& view, MSIHANDLE install,
                             const RowFilter& filter = RowFilter());

// The same over another descriptor list, ended by the entry with the null
// name.
std::wstring SerializeTables(const TableDescriptor* descriptors, DatabaseView& view,
                             MSIHANDLE install, const RowFilter& filter = RowFilter());

}  // namespace morvane
