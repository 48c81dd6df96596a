// One SELECT over one table of the installation database, its whole result
// held in memory: column names, column kinds and every row. Reads only. No
// operation raises: a missing database or table, or a query the installer
// rejects, gives a view without columns or rows.
#pragma once

#include "installer/DatabaseHandle.h"
#include "installer/MsiApi.h"
#include "installer/MsiHandle.h"
#include "installer/TableRow.h"

#include <string>
#include <vector>

namespace morvane {

class DatabaseView {
  public:
    // Over an installer handle (the view then owns the active database it
    // obtains) or a database handle (borrowed, never closed here). Without a
    // database the view is not usable and every query finds nothing.
    explicit DatabaseView(MSIHANDLE installOrDatabase);
    // Closes the open view and, when owned, the database handle.
    ~DatabaseView();
    DatabaseView(const DatabaseView&) = delete;
    DatabaseView& operator=(const DatabaseView&) = delete;

    // Forgets the last query (table, columns, rows), closes its view handle
    // and makes the view usable again.
    void Reset();

    // Runs SELECT * FROM `table` [WHERE where] [ORDER BY `a`,`b`...] and fetches
    // every row. `orderBy` is a list of column names ending with a null entry,
    // or null; `where` is used as given, or null. True when at least one row
    // was fetched.
    bool Query(const std::wstring& table, const wchar_t* const* orderBy = nullptr,
               const wchar_t* where = nullptr);

    // The Message of row `number` of the installer's Error table; empty text
    // when there is no such row or table. Replaces the view's result.
    std::wstring ErrorMessage(int number);

    // The value of `column` in `row` (exact, case-sensitive name), or a shared
    // empty text when the row has no such entry.
    static const std::wstring& FieldOf(const TableRow& row, const std::wstring& column);

    // The query text Query runs.
    static std::wstring BuildSelect(const std::wstring& table, const wchar_t* const* orderBy,
                                    const wchar_t* where);

    const std::vector<TableRow>& Rows() const { return rows_; }
    const std::vector<std::wstring>& ColumnNames() const { return columnNames_; }
    // The lower-cased first letter of each column's type: s, l, g strings,
    // i integers, v streams; other kinds give no entry in a row.
    const std::vector<wchar_t>& ColumnKinds() const { return columnKinds_; }
    const std::wstring& TableName() const { return tableName_; }
    bool IsUsable() const { return usable_; }

  private:
    void Open(const std::wstring& select);
    void ReadColumns();
    void FetchRows();

    DatabaseHandle database_;
    MsiHandle view_;
    bool usable_ = true;
    std::wstring tableName_;
    std::vector<std::wstring> columnNames_;
    std::vector<wchar_t> columnKinds_;
    std::vector<TableRow> rows_;
};

}  // namespace morvane
