#include "installer/DatabaseView.h"

#include "installer/InstallerServices.h"

namespace morvane {
namespace {

// Column names and types are read into a buffer of this many characters; a
// longer one reads as empty text.
constexpr DWORD kColumnInfoCapacity = 255;

// The SDK spells the null integer as an unsigned literal.
const int kNullInteger = static_cast<int>(MSI_NULL_INTEGER);

std::wstring Quoted(const std::wstring& identifier) { return L"`" + identifier + L"`"; }

std::wstring ReadColumnInfoField(MSIHANDLE record, UINT field) {
    wchar_t buffer[kColumnInfoCapacity] = {};
    DWORD size = kColumnInfoCapacity;
    if (MsiRecordGetStringW(record, field, buffer, &size) != ERROR_SUCCESS) return std::wstring();
    return std::wstring(buffer);
}

// A failed call leaves no record; its count then reads as none.
int FieldCountOf(MSIHANDLE record) {
    if (record == 0) return 0;
    return static_cast<int>(MsiRecordGetFieldCount(record));
}

// The string in `field`, of any length; empty when it cannot be read.
std::wstring ReadStringField(MSIHANDLE record, UINT field) {
    return ReadInstallerText([&](LPWSTR buffer, LPDWORD size) {
        return MsiRecordGetStringW(record, field, buffer, size);
    });
}

wchar_t KindOf(const std::wstring& type) {
    if (type.empty()) return L'\0';
    const wchar_t first = type[0];
    return (first >= L'A' && first <= L'Z') ? static_cast<wchar_t>(first - L'A' + L'a') : first;
}

}  // namespace

DatabaseView::DatabaseView(MSIHANDLE installOrDatabase) {
    Reset();
    database_ = AcquireDatabase(installOrDatabase);
    if (database_.Get() == 0) usable_ = false;
}

DatabaseView::~DatabaseView() { Reset(); }

void DatabaseView::Reset() {
    usable_ = true;
    tableName_.clear();
    columnNames_.clear();
    columnKinds_.clear();
    rows_.clear();
    if (view_) {
        MsiViewClose(view_.Get());
        view_.Reset();
    }
}

std::wstring DatabaseView::BuildSelect(const std::wstring& table, const wchar_t* const* orderBy,
                                       const wchar_t* where) {
    std::wstring select = L"SELECT * FROM " + Quoted(table);
    if (where != nullptr) select += std::wstring(L" WHERE ") + where;
    if (orderBy != nullptr && orderBy[0] != nullptr) {
        select += L" ORDER BY ";
        for (const wchar_t* const* name = orderBy; *name != nullptr; ++name) {
            if (name != orderBy) select += L",";
            select += Quoted(*name);
        }
    }
    return select;
}

bool DatabaseView::Query(const std::wstring& table, const wchar_t* const* orderBy,
                         const wchar_t* where) {
    Reset();
    tableName_ = table;
    Open(BuildSelect(table, orderBy, where));
    ReadColumns();
    FetchRows();
    return !rows_.empty();
}

void DatabaseView::Open(const std::wstring& select) {
    view_.Reset();
    if (MsiDatabaseOpenViewW(database_.Get(), select.c_str(), view_.Put()) != ERROR_SUCCESS) {
        usable_ = false;
        return;
    }
    usable_ = MsiViewExecute(view_.Get(), 0) == ERROR_SUCCESS;
}

void DatabaseView::ReadColumns() {
    if (!usable_) return;
    MsiHandle names;
    MsiViewGetColumnInfo(view_.Get(), MSICOLINFO_NAMES, names.Put());
    const int count = FieldCountOf(names.Get());
    for (int field = 1; field <= count; ++field) {
        columnNames_.push_back(ReadColumnInfoField(names.Get(), static_cast<UINT>(field)));
    }
    names.Reset();

    MsiHandle types;
    MsiViewGetColumnInfo(view_.Get(), MSICOLINFO_TYPES, types.Put());
    for (int field = 1; field <= count; ++field) {
        columnKinds_.push_back(KindOf(ReadColumnInfoField(types.Get(), static_cast<UINT>(field))));
    }
}

void DatabaseView::FetchRows() {
    if (!usable_) return;
    MsiHandle record;
    // Put() closes the record of the previous row before the next fetch.
    while (MsiViewFetch(view_.Get(), record.Put()) == ERROR_SUCCESS) {
        TableRow row;
        for (std::size_t i = 0; i < columnKinds_.size(); ++i) {
            const UINT field = static_cast<UINT>(i + 1);
            const std::wstring& name = columnNames_[i];
            switch (columnKinds_[i]) {
                case L's':
                case L'l':
                case L'g':
                    row[name] = ReadStringField(record.Get(), field);
                    break;
                case L'i': {
                    const int value = MsiRecordGetInteger(record.Get(), field);
                    row[name] = value == kNullInteger ? std::wstring() : std::to_wstring(value);
                    break;
                }
                case L'v':
                    // Streams are never read into a row.
                    row[name] = L"{Binary Data}";
                    break;
                default:
                    break;
            }
        }
        rows_.push_back(std::move(row));
    }
}

std::wstring DatabaseView::ErrorMessage(int number) {
    const std::wstring where = L"Error = " + std::to_wstring(number);
    Query(L"Error", nullptr, where.c_str());
    std::wstring message;
    for (const TableRow& row : rows_) message = FieldOf(row, L"Message");
    return message;
}

const std::wstring& DatabaseView::FieldOf(const TableRow& row, const std::wstring& column) {
    // Lives from the first miss until the module unloads.
    static const std::wstring empty;
    const auto it = row.find(column);
    return it == row.end() ? empty : it->second;
}

}  // namespace morvane
