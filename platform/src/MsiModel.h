// The objects behind the stand-in installer's handles, shared by its source
// files. Not part of any interface.
#pragma once

#include "standin/MsiControl.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace standin::msi {

using Value = MsiCell;

struct Record {
    std::vector<Value> fields;  // fields[0] is the template field
    UINT Count() const { return static_cast<UINT>(fields.size() - 1); }
};

struct Table {
    std::vector<MsiColumn> columns;
    std::vector<std::vector<Value>> rows;
};

struct Database {
    std::map<std::wstring, Table> tables;
    // Every string the database holds, numbered in the order it first came
    // in, as the installer's string pool numbers them; ORDER BY on a string
    // column sorts by these numbers, not alphabetically.
    std::map<std::wstring, std::size_t> pool;
    std::size_t PoolId(const std::wstring& text) {
        return pool.emplace(text, pool.size()).first->second;
    }
};

struct Session {
    std::map<std::wstring, std::wstring> properties;
    bool scheduled = false;
    ScriptActionKind scriptKind = ScriptActionKind::Deferred;
    std::vector<ScheduledAction> script;
    std::vector<LoggedMessage> messages;
    // The lines of the installer's verbose log (InstallerLogOf).
    std::vector<std::wstring> log;
    // Progress and ActionData messages still to answer as usual before the
    // user's cancel (CancelFromMessage); negative while none is armed.
    int messagesBeforeCancel = -1;
    std::shared_ptr<Database> database = std::make_shared<Database>();

    // The property as an installer function sees it: a script action sees
    // only CustomActionData, ProductCode and UserSID. Null when not visible
    // or not set.
    const std::wstring* Visible(const std::wstring& name) const;
};

// One condition of a WHERE clause: column position and the value it equals.
struct Condition {
    std::size_t column = 0;
    Value value;
};

struct View {
    std::shared_ptr<Database> database;
    std::wstring table;
    std::vector<std::size_t> selected;  // column positions of the result
    std::vector<Condition> where;
    std::vector<std::size_t> orderBy;
    bool executed = false;
    std::vector<std::vector<Value>> result;
    std::size_t next = 0;
};

struct DatabaseRef {
    std::shared_ptr<Database> database;
    bool writable = false;  // a session's database is; a package opened read-only is not
};

using Object = std::variant<std::shared_ptr<Session>, Record, DatabaseRef, View>;

// The handle table. Every access holds Lock().
std::recursive_mutex& Mutex();
std::map<MSIHANDLE, Object>& Handles();
MSIHANDLE AddHandle(Object object);

template <typename T>
T* Find(MSIHANDLE handle) {
    auto& handles = Handles();
    const auto it = handles.find(handle);
    if (it == handles.end()) return nullptr;
    return std::get_if<T>(&it->second);
}

Session* FindSession(MSIHANDLE handle);
// The database of a session or of a database handle; null for anything else.
std::shared_ptr<Database> DatabaseOf(MSIHANDLE handle);

// The text of a value as the installer formats it: integers in decimal, null
// and streams as empty text.
std::wstring TextOf(const Value& value);

// Formats `record` with its field 0 as template, expanding properties of
// `session` (may be null).
std::wstring FormatRecord(const Session* session, const Record& record);

// The buffer protocol of every installer function that returns text.
UINT CopyOut(const std::wstring& value, LPWSTR buffer, LPDWORD capacity);

// "name capacity" for the call log; "-" when there is no size variable.
std::wstring CapacityText(LPDWORD capacity);

}  // namespace standin::msi
