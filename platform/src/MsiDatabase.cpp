// Stand-in installation databases: tables of typed columns, the SELECT
// queries the product builds, views with their column information and rows.
#include "MsiModel.h"

#include "standin/Faults.h"

#include <algorithm>
#include <cwctype>
#include <stdexcept>

namespace standin::msi {
namespace {

// Models installation databases in memory: the control functions at the end build tables and rows,
// and the Msi functions query them. MsiDatabaseOpenViewW tokenizes and parses a query into a View
// of column positions; MsiViewExecute filters and sorts whole rows into that view, and
// MsiViewFetch hands them out one at a time as records. A view must be executed before it can be
// fetched from. The handle table and the databases behind it are shared state under one recursive
// mutex. The Msi functions report errors as codes, while the control functions throw
// std::invalid_argument.
enum class Storage { String, Integer, Stream };

// Only the first letter of a type decides its storage, in either case: s, l and g hold strings, i
// and j integers, v and o streams. On false, storage is left unset.
bool StorageOf(const std::wstring& type, Storage& storage) {
    if (type.empty()) return false;
    switch (std::towlower(type[0])) {
        case L's':
        case L'l':
        case L'g':
            storage = Storage::String;
            return true;
        case L'i':
        case L'j':
            storage = Storage::Integer;
            return true;
        case L'v':
        case L'o':
            storage = Storage::Stream;
            return true;
        default:
            return false;
    }
}

// An upper-case type letter marks a column that accepts null: I2 does, i2 does not. The type must
// not be empty, which CreateTable ensures for stored columns.
bool Nullable(const std::wstring& type) { return std::iswupper(type[0]) != 0; }

// --- The query language: just the SELECT forms the product builds. ---------

struct Token {
    // A default-constructed token is the End marker that closes the token list.
    enum class Kind { Word, Quoted, Number, String, Symbol, End } kind = Kind::End;
    std::wstring text;
    int number = 0;
};

// The dot counts as part of a word, so T.Name becomes a single token and is compared as a whole
// with the column names.
bool IsWordChar(wchar_t c) { return std::iswalnum(c) || c == L'_' || c == L'.'; }

// Splits a query into tokens; false on a character the language lacks.
bool Tokenize(const std::wstring& query, std::vector<Token>& tokens) {
    std::size_t i = 0;
    while (i < query.size()) {
        const wchar_t c = query[i];
        if (std::iswspace(c)) {
            ++i;
        } else if (c == L'`' || c == L'\'') {
            // A quoted token runs to the next quote of the same sort, with no escape: 'it''s'
            // becomes the two strings it and s, which Parse then refuses.
            const std::size_t close = query.find(c, i + 1);
            if (close == std::wstring::npos) return false;
            Token t;
            t.kind = c == L'`' ? Token::Kind::Quoted : Token::Kind::String;
            t.text = query.substr(i + 1, close - i - 1);
            // Backquotes enclose a name, which may not be empty; a string literal may be.
            if (t.kind == Token::Kind::Quoted && t.text.empty()) return false;
            tokens.push_back(t);
            i = close + 1;
        } else if (std::iswdigit(c) ||
                   (c == L'-' && i + 1 < query.size() && std::iswdigit(query[i + 1]))) {
            // This branch comes before the word branch because digits are word characters too. A
            // token that starts with a digit is therefore a number, and 1abc splits into the
            // number 1 and the word abc.
            std::size_t end = i + 1;
            while (end < query.size() && std::iswdigit(query[end])) ++end;
            Token t;
            t.kind = Token::Kind::Number;
            t.text = query.substr(i, end - i);
            // Parsed wider than int so that 2147483648 is seen as too large instead of wrapping.
            // The range is symmetric, so -2147483648 is refused as well.
            const long long value = std::stoll(t.text);
            if (value > 0x7FFFFFFFLL || value < -0x7FFFFFFFLL) return false;
            t.number = static_cast<int>(value);
            tokens.push_back(t);
            i = end;
        } else if (IsWordChar(c)) {
            std::size_t end = i;
            while (end < query.size() && IsWordChar(query[end])) ++end;
            tokens.push_back(Token{Token::Kind::Word, query.substr(i, end - i), 0});
            i = end;
        } else if (c == L'*' || c == L',' || c == L'=') {
            tokens.push_back(Token{Token::Kind::Symbol, std::wstring(1, c), 0});
            ++i;
        } else {
            return false;
        }
    }
    // The parser relies on this End token to stop; it never tests for the end of the vector
    // itself.
    tokens.push_back(Token{});
    return true;
}

class Parser {
  public:
    // The tokens must come from Tokenize, ending in End. Parsing moves next_ forward and never
    // resets it, so one Parser serves one query.
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    // SELECT (* | col, ...) FROM table [WHERE col = value [AND ...]]
    // [ORDER BY col, ...], keywords in any letter case.
    bool Parse(const Database& database, View& view) {
        // Fills the view as it goes and may leave it half filled on failure, so the caller must
        // drop the view when this returns false.
        if (!Keyword(L"SELECT")) return false;
        std::vector<std::wstring> selected;
        bool all = false;
        if (Symbol(L"*")) {
            all = true;
        } else if (!Names(selected)) {
            return false;
        }
        // The selected names are only collected before this point, as their positions can't be
        // found until FROM has named the table.
        if (!Keyword(L"FROM") || !Name(view.table)) return false;
        const auto table = database.tables.find(view.table);
        if (table == database.tables.end()) return false;
        const std::vector<MsiColumn>& columns = table->second.columns;
        if (all) {
            for (std::size_t i = 0; i < columns.size(); ++i) view.selected.push_back(i);
        } else {
            for (const std::wstring& name : selected) {
                std::size_t position = 0;
                if (!Position(columns, name, position)) return false;
                // Positions keep the order of the query: with columns Id and Text, selecting Text,
                // Id stores 1, 0, and fetched records follow that order. Selecting a column twice
                // stores it twice.
                view.selected.push_back(position);
            }
        }
        if (Keyword(L"WHERE")) {
            do {
                Condition condition;
                std::wstring name;
                if (!Name(name) || !Position(columns, name, condition.column) || !Symbol(L"=")) {
                    return false;
                }
                // Only a literal can stand on the right of the equals sign. The reference stays
                // valid because tokens_ is not changed during parsing.
                const Token& value = Next();
                if (value.kind == Token::Kind::Number) {
                    condition.value = Value(value.number);
                } else if (value.kind == Token::Kind::String) {
                    condition.value = Value(value.text);
                } else {
                    return false;
                }
                view.where.push_back(condition);
            } while (Keyword(L"AND"));
        }
        if (Keyword(L"ORDER")) {
            std::vector<std::wstring> names;
            if (!Keyword(L"BY") || !Names(names)) return false;
            for (const std::wstring& name : names) {
                std::size_t position = 0;
                if (!Position(columns, name, position)) return false;
                view.orderBy.push_back(position);
            }
        }
        // Whatever is left over makes the query invalid. In WHERE A = 1 OR B = 2 the parse stops
        // at OR, so the query is refused rather than run with half its condition.
        return Peek().kind == Token::Kind::End;
    }

  private:
    const Token& Peek() const { return tokens_[next_]; }
    const Token& Next() {
        const Token& t = tokens_[next_];
        // Never steps past End, so Peek stays within the vector however often Next is called.
        if (t.kind != Token::Kind::End) ++next_;
        return t;
    }

    // Consumes the token only on a match, which lets Parse probe for optional clauses. The word
    // passed in must be upper case, since only the token is converted.
    bool Keyword(const wchar_t* word) {
        const Token& t = Peek();
        if (t.kind != Token::Kind::Word) return false;
        std::wstring upper = t.text;
        for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
        if (upper != word) return false;
        ++next_;
        return true;
    }

    bool Symbol(const wchar_t* symbol) {
        if (Peek().kind != Token::Kind::Symbol || Peek().text != symbol) return false;
        ++next_;
        return true;
    }

    static bool IsReserved(const std::wstring& word) {
        std::wstring upper = word;
        for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
        // KEY among them: a column named Key must be quoted, as for the
        // installer.
        static const wchar_t* const reserved[] = {
            L"SELECT", L"FROM", L"WHERE", L"ORDER", L"BY",    L"AND",     L"OR",
            L"NOT",    L"IS",   L"NULL",  L"KEY",   L"TABLE", L"DISTINCT"};
        for (const wchar_t* word : reserved) {
            if (upper == word) return true;
        }
        return false;
    }

    bool Name(std::wstring& name) {
        const Token& t = Peek();
        // Quoting lifts the reserved-word check, so a quoted name may be any word in the list.
        if (t.kind == Token::Kind::Quoted || (t.kind == Token::Kind::Word && !IsReserved(t.text))) {
            name = t.text;
            ++next_;
            return true;
        }
        return false;
    }

    bool Names(std::vector<std::wstring>& names) {
        do {
            std::wstring name;
            if (!Name(name)) return false;
            names.push_back(name);
        } while (Symbol(L","));
        return true;
    }

    static bool Position(const std::vector<MsiColumn>& columns, const std::wstring& name,
                         std::size_t& position) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            // Column names must match exactly, letter case included, unlike keywords.
            if (columns[i].name == name) {
                position = i;
                return true;
            }
        }
        return false;
    }

    std::vector<Token> tokens_;
    std::size_t next_ = 0;
};

// Values of different kinds are never equal, so the literal '5' does not match the integer 5. Null
// and stream values equal nothing, not even each other.
bool SameValue(const Value& a, const Value& b) {
    if (a.kind() != b.kind()) return false;
    switch (a.kind()) {
        case Value::Kind::Integer:
            return a.integer() == b.integer();
        case Value::Kind::String:
            return a.text() == b.text();
        default:
            return false;
    }
}

// Null sorts first; integers by value, strings by their number in the
// string pool.
bool Before(Database& database, const Value& a, const Value& b) {
    // Within one column the kinds differ only when one side is null, so the null side comes first.
    if (a.kind() != b.kind()) return a.kind() == Value::Kind::Null;
    if (a.kind() == Value::Kind::Integer) return a.integer() < b.integer();
    if (a.kind() == Value::Kind::String)
        return database.PoolId(a.text()) < database.PoolId(b.text());
    return false;
}

void Execute(View& view) {
    // Running a view again discards the old result and starts over at the first row.
    view.result.clear();
    view.next = 0;
    const auto table = view.database->tables.find(view.table);
    // The table may have been dropped since the view was opened.
    if (table != view.database->tables.end()) {
        for (const auto& row : table->second.rows) {
            const bool matches =
                std::all_of(view.where.begin(), view.where.end(), [&](const Condition& condition) {
                    return SameValue(row[condition.column], condition.value);
                });
            // The whole row is copied, not just the selected columns, because ORDER BY may name a
            // column that is not selected. The copies also keep the result unchanged when rows are
            // inserted later.
            if (matches) view.result.push_back(row);
        }
    }
    const std::vector<std::size_t> order = view.orderBy;
    Database& database = *view.database;
    // Stability keeps insertion order among rows that tie on every sort column, and among all rows
    // when there is no ORDER BY.
    std::stable_sort(view.result.begin(), view.result.end(),
                     [&](const std::vector<Value>& a, const std::vector<Value>& b) {
                         for (const std::size_t column : order) {
                             // Both directions are tested so that the next column decides only
                             // when this one ties.
                             if (Before(database, a[column], b[column])) return true;
                             if (Before(database, b[column], a[column])) return false;
                         }
                         return false;
                     });
    // Set even when the table is gone: fetching then reports ERROR_NO_MORE_ITEMS, not a failure.
    view.executed = true;
}

// Takes a session handle as well as a database handle. The returned shared_ptr keeps the database
// alive while the caller works on it.
std::shared_ptr<Database> DatabaseOrThrow(MSIHANDLE handle) {
    std::shared_ptr<Database> database = DatabaseOf(handle);
    if (database == nullptr) throw std::invalid_argument("not a stand-in session or database");
    return database;
}

// The reference is valid until that table is dropped; adding other tables does not move it.
// Callers hold Mutex().
Table& TableOrThrow(Database& database, const std::wstring& name) {
    const auto it = database.tables.find(name);
    if (it == database.tables.end()) throw std::invalid_argument("no such stand-in table");
    return it->second;
}

const struct ResetDatabases {
    ResetDatabases() {
        // Databases are owned by sessions and handles, which reset themselves.
        RegisterReset([] {});
    }
} resetDatabases;

}  // namespace
}  // namespace standin::msi

using namespace standin;
using namespace standin::msi;

MSIHANDLE WINAPI MsiGetActiveDatabase(MSIHANDLE hInstall) {
    if (standin::Enter("MsiGetActiveDatabase")) return 0;
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    const Session* session = FindSession(hInstall);
    if (session == nullptr) return 0;
    // Each call adds a new handle to the same database, and the caller has to close each one. The
    // handle shares ownership, so the database outlives the session's own handle.
    return AddHandle(DatabaseRef{session->database, true});
}

MSIDBSTATE WINAPI MsiGetDatabaseState(MSIHANDLE hDatabase) {
    if (standin::Enter("MsiGetDatabaseState")) return MSIDBSTATE_ERROR;
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    // Only a database handle will do here; a session handle gives MSIDBSTATE_ERROR, although the
    // control functions accept one.
    const DatabaseRef* database = Find<DatabaseRef>(hDatabase);
    if (database == nullptr) return MSIDBSTATE_ERROR;
    return database->writable ? MSIDBSTATE_WRITE : MSIDBSTATE_READ;
}

UINT WINAPI MsiDatabaseOpenViewW(MSIHANDLE hDatabase, LPCWSTR szQuery, MSIHANDLE* phView) {
    const std::wstring query = szQuery == nullptr ? std::wstring() : std::wstring(szQuery);
    if (standin::Enter("MsiDatabaseOpenViewW", query)) return ERROR_BAD_QUERY_SYNTAX;
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    if (phView == nullptr || szQuery == nullptr) return ERROR_INVALID_PARAMETER;
    *phView = 0;
    const DatabaseRef* database = Find<DatabaseRef>(hDatabase);
    if (database == nullptr) return ERROR_INVALID_HANDLE;
    std::vector<Token> tokens;
    View view;
    // The view shares ownership of the database, so it still works after the database handle is
    // closed.
    view.database = database->database;
    // A missing table or column is a syntax error to the installer too.
    if (!Tokenize(query, tokens) || !Parser(std::move(tokens)).Parse(*view.database, view)) {
        return ERROR_BAD_QUERY_SYNTAX;
    }
    *phView = AddHandle(std::move(view));
    return ERROR_SUCCESS;
}

UINT WINAPI MsiViewExecute(MSIHANDLE hView, MSIHANDLE hRecord) {
    if (standin::Enter("MsiViewExecute")) return ERROR_FUNCTION_FAILED;
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    View* view = Find<View>(hView);
    if (view == nullptr) return ERROR_INVALID_HANDLE;
    // A record is checked for its kind but its fields are not used: the query language has no
    // parameter markers, and Tokenize refuses a question mark.
    if (hRecord != 0 && Find<Record>(hRecord) == nullptr) return ERROR_INVALID_HANDLE;
    Execute(*view);
    return ERROR_SUCCESS;
}

UINT WINAPI MsiViewFetch(MSIHANDLE hView, MSIHANDLE* phRecord) {
    if (standin::Enter("MsiViewFetch")) return ERROR_FUNCTION_FAILED;
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    if (phRecord == nullptr) return ERROR_INVALID_PARAMETER;
    *phRecord = 0;
    View* view = Find<View>(hView);
    if (view == nullptr) return ERROR_INVALID_HANDLE;
    // Separates a view that was never executed, or was closed, from one whose rows have run out.
    if (!view->executed) return ERROR_FUNCTION_FAILED;
    if (view->next >= view->result.size()) return ERROR_NO_MORE_ITEMS;
    // The position advances only when a row is delivered, so fetching past the end keeps returning
    // ERROR_NO_MORE_ITEMS.
    const std::vector<Value>& row = view->result[view->next++];
    Record record;
    // One field more than the columns, because field 0 is the template field; the first selected
    // column lands in field 1.
    record.fields.resize(view->selected.size() + 1);
    for (std::size_t i = 0; i < view->selected.size(); ++i) {
        record.fields[i + 1] = row[view->selected[i]];
    }
    *phRecord = AddHandle(std::move(record));
    return ERROR_SUCCESS;
}

UINT WINAPI MsiViewClose(MSIHANDLE hView) {
    if (standin::Enter("MsiViewClose")) return ERROR_FUNCTION_FAILED;
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    View* view = Find<View>(hView);
    if (view == nullptr) return ERROR_INVALID_HANDLE;
    // Ends the result but keeps the handle and the parsed query, so MsiViewExecute can run the
    // view again. Only MsiCloseHandle removes the view itself.
    view->executed = false;
    view->result.clear();
    view->next = 0;
    return ERROR_SUCCESS;
}

UINT WINAPI MsiViewGetColumnInfo(MSIHANDLE hView, MSICOLINFO eColumnInfo, MSIHANDLE* phRecord) {
    if (standin::Enter("MsiViewGetColumnInfo", std::to_wstring(static_cast<int>(eColumnInfo)))) {
        return ERROR_INVALID_HANDLE;
    }
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    if (phRecord == nullptr) return ERROR_INVALID_PARAMETER;
    *phRecord = 0;
    const View* view = Find<View>(hView);
    if (view == nullptr) return ERROR_INVALID_HANDLE;
    if (eColumnInfo != MSICOLINFO_NAMES && eColumnInfo != MSICOLINFO_TYPES) {
        return ERROR_INVALID_PARAMETER;
    }
    // Needs no prior execute, since it reads the table's definition. A dropped table is an error
    // here, whereas Execute treats it as empty.
    const auto table = view->database->tables.find(view->table);
    if (table == view->database->tables.end()) return ERROR_FUNCTION_FAILED;
    Record record;
    record.fields.resize(view->selected.size() + 1);
    for (std::size_t i = 0; i < view->selected.size(); ++i) {
        const MsiColumn& column = table->second.columns[view->selected[i]];
        // Uses the same field layout as MsiViewFetch, so field n here describes field n of each
        // fetched record.
        record.fields[i + 1] = Value(eColumnInfo == MSICOLINFO_NAMES ? column.name : column.type);
    }
    *phRecord = AddHandle(std::move(record));
    return ERROR_SUCCESS;
}

namespace standin {

MSIHANDLE CreateDatabase() {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    // The false flag makes MsiGetDatabaseState answer MSIDBSTATE_READ. The control functions don't
    // look at it, so tables and rows can still be added through this handle.
    return AddHandle(DatabaseRef{std::make_shared<Database>(), false});
}

void CreateTable(MSIHANDLE sessionOrDatabase, const std::wstring& table,
                 const std::vector<MsiColumn>& columns) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    const std::shared_ptr<Database> database = DatabaseOrThrow(sessionOrDatabase);
    if (table.empty() || database->tables.count(table) == 1) {
        throw std::invalid_argument("stand-in table exists already or has no name");
    }
    if (columns.empty()) throw std::invalid_argument("stand-in table without columns");
    // Every column is checked before anything is stored, so a throw leaves the database as it was.
    for (const MsiColumn& column : columns) {
        Storage storage;
        if (column.name.empty() || !StorageOf(column.type, storage)) {
            throw std::invalid_argument("stand-in column without name or with an unknown type");
        }
    }
    database->tables[table].columns = columns;
    // The table name and then the column names enter the string pool before any row, so a cell
    // text equal to one of them sorts by that earlier number.
    database->PoolId(table);
    for (const MsiColumn& column : columns) database->PoolId(column.name);
}

void InsertRow(MSIHANDLE sessionOrDatabase, const std::wstring& table,
               const std::vector<MsiCell>& cells) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    const std::shared_ptr<Database> database = DatabaseOrThrow(sessionOrDatabase);
    Table& t = TableOrThrow(*database, table);
    if (cells.size() != t.columns.size()) throw std::invalid_argument("stand-in row of wrong size");
    // All cells are checked before the first string is numbered, so a refused row changes neither
    // the table nor later sort orders.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::wstring& type = t.columns[i].type;
        Storage storage = Storage::String;
        // The result can be ignored because CreateTable admits only known types.
        StorageOf(type, storage);
        const MsiCell::Kind kind = cells[i].kind();
        const bool fits =
            kind == MsiCell::Kind::Null
                ? Nullable(type)
                : (kind == MsiCell::Kind::String && storage == Storage::String) ||
                      (kind == MsiCell::Kind::Integer && storage == Storage::Integer) ||
                      (kind == MsiCell::Kind::Stream && storage == Storage::Stream);
        if (!fits) throw std::invalid_argument("stand-in cell does not fit its column");
        // A two-byte integer column holds -32767..32767; -32768 is its null.
        if (kind == MsiCell::Kind::Integer && type.size() == 2 && type[1] == L'2' &&
            (cells[i].integer() < -32767 || cells[i].integer() > 32767)) {
            throw std::invalid_argument("stand-in integer out of its column's range");
        }
    }
    for (const MsiCell& cell : cells) {
        // Strings are numbered from left to right; one already in the pool keeps its first number.
        if (cell.kind() == MsiCell::Kind::String) database->PoolId(cell.text());
    }
    t.rows.push_back(cells);
}

void DropTable(MSIHANDLE sessionOrDatabase, const std::wstring& table) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    const std::shared_ptr<Database> database = DatabaseOrThrow(sessionOrDatabase);
    // The strings of the dropped table stay in the pool, so they keep their sort numbers if the
    // table is created again.
    if (database->tables.erase(table) != 1) throw std::invalid_argument("no such stand-in table");
}

bool HasTable(MSIHANDLE sessionOrDatabase, const std::wstring& table) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    // A missing table gives false, but a handle that is neither a session nor a database throws.
    return DatabaseOrThrow(sessionOrDatabase)->tables.count(table) == 1;
}

std::vector<MsiColumn> ColumnsOf(MSIHANDLE sessionOrDatabase, const std::wstring& table) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    return TableOrThrow(*DatabaseOrThrow(sessionOrDatabase), table).columns;
}

std::vector<std::vector<MsiCell>> RowsOf(MSIHANDLE sessionOrDatabase, const std::wstring& table) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    // Returns a copy made under the lock, so later inserts do not show in it.
    return TableOrThrow(*DatabaseOrThrow(sessionOrDatabase), table).rows;
}

void ShareDatabase(MSIHANDLE session, MSIHANDLE databaseHandle) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    Session* s = FindSession(session);
    const DatabaseRef* ref = Find<DatabaseRef>(databaseHandle);
    if (s == nullptr || ref == nullptr) throw std::invalid_argument("not a session and a database");
    // From here on both handles lead to one database, and changes through either are seen by both.
    // Handles and views opened earlier on the session's former database keep that one.
    s->database = ref->database;
}

}  // namespace standin
