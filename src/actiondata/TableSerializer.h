// Writes the ActionData text that the immediate action hands to the deferred
// ones: the properties section, and one section per authoring table with the
// rows that pass the row checks, their flagged columns resolved or formatted.
// An unreadable property or directory gives empty text, a table that cannot
// be queried an empty section. The one thing that stops the writer is a value
// holding a separator character of the format (U+0001 to U+0003), which
// written would shift every later field, or a NUL, at which the data would
// end: the writer refuses it, raising the failure that names where it came
// from.
#pragma once

#include "errors/Exception.h"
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
    // The columns whose values, as fetched, name a row in a report, ended by
    // null; an empty list (or null) names a row by its place in the result.
    const wchar_t* const* keyColumns;
    // The rows are written in the order of their keyColumns' texts, each
    // compared code unit by code unit (KeyTextFirst), whatever order the
    // database returns them in: it sorts strings by its string pool, which
    // the author neither sees nor controls.
    bool inKeyOrder = false;
};

// Whether a row whose key text is `a` is written before one whose key text
// is `b` in a table with inKeyOrder: code unit by code unit, so "B" < "a"
// and "Conf" < "Make". File sets run in this order of their Key.
bool KeyTextFirst(const std::wstring& a, const std::wstring& b);

// QX_MorvaneSet (in the order of its Key), then QX_Morvane (in ascending
// Order), then the entry with the null name. Their column lists follow the
// field positions of SetField and RuleField.
extern const TableDescriptor TableDescriptors[];

// The properties of section 0, in order: ProductCode, RollbackDisabled,
// QX_TEST_MORVANE_FILE_NAME, QX_TEST_MORVANE_DIRECTORY; ended by null.
extern const wchar_t* const SerializedPropertyNames[];

// Decides for each fetched row whether it is written: given the table name,
// the installer handle and the row with its values as fetched (before
// formatting or directory resolution). True keeps the row.
using RowFilter =
    std::function<bool(const std::wstring& table, MSIHANDLE install, const TableRow& row)>;

// The failure every writer below raises at the first value that holds a
// separator character or a NUL: ControlCharacter, its one argument naming the
// value as "property NAME" or "table T, row (K1, K2), column C" (the row by
// the values of its key columns, any control character in them shown as
// '?'). Nothing written before it may be handed on.
Exception RefusedValue(const std::wstring& where);

// Appends section 0 to `text`: one U+0003 first when the text is not empty,
// then a row "name U+0001 value" for each of SerializedPropertyNames, rows
// separated by U+0002, then one for MorvaneGiveBackSets and one for
// UPGRADINGPRODUCTCODE, each only when it is not empty. An unset or
// unreadable property gives an empty value. Raises RefusedValue.
void SerializeProperties(MSIHANDLE install, std::wstring& text);

// One section per entry of TableDescriptors, separated by U+0003 (so always
// one separator fewer than entries, whatever the sections hold). Each table is
// queried through `view`; rows that `filter` (when given), the condition check
// or the component check reject are left out. Raises RefusedValue.
std::wstring SerializeTables(DatabaseView& view, MSIHANDLE install,
                             const RowFilter& filter = RowFilter());

// The same over another descriptor list, ended by the entry with the null
// name.
std::wstring SerializeTables(const TableDescriptor* descriptors, DatabaseView& view,
                             MSIHANDLE install, const RowFilter& filter = RowFilter());

// The whole ActionData: section 0 (SerializeProperties), U+0003, then the
// sections of SerializeTables over `view` with `filter`. Raises RefusedValue.
std::wstring SerializeActionData(MSIHANDLE install, DatabaseView& view,
                                 const RowFilter& filter = RowFilter());

}  // namespace morvane
