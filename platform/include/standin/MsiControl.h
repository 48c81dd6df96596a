// Test control of the stand-in Windows Installer: installer sessions with
// properties, the installation script that MsiDoActionW fills, the message log
// of MsiProcessMessage, the handle table, and the tables of installation
// databases. Only tests (and other stand-ins) include this header.
#pragma once

#include "standin/Msi.h"

#include <cstddef>
#include <string>
#include <vector>

namespace standin {

// --- Sessions ---------------------------------------------------------------

// A new installer session with no properties, an empty script and log, running
// as an immediate action, with its own empty installation database. Its handle
// is what the installer passes to a custom action; it does not count among the
// open handles (OpenHandleCount). MsiCloseHandle or ResetAll ends it.
MSIHANDLE CreateSession();
bool IsSession(MSIHANDLE handle);

// Properties of a session, bypassing the API (no call is logged). An empty
// value removes the property, as MsiSetPropertyW does.
void SetSessionProperty(MSIHANDLE session, const std::wstring& name, const std::wstring& value);
// The value, or empty text when the property is not set.
std::wstring SessionProperty(MSIHANDLE session, const std::wstring& name);
bool HasSessionProperty(MSIHANDLE session, const std::wstring& name);

// Makes the session run as a script action: MsiGetMode(MSIRUNMODE_SCHEDULED)
// becomes true (and MSIRUNMODE_ROLLBACK or MSIRUNMODE_COMMIT for those kinds),
// and the property CustomActionData holds `customActionData`. As in a real
// script action, MsiGetPropertyW and MsiFormatRecordW then see only the
// properties CustomActionData, ProductCode and UserSID; the others read as
// empty (SessionProperty still shows them).
enum class ScriptActionKind { Deferred, Rollback, Commit };
void RunAsScriptAction(MSIHANDLE session, const std::wstring& customActionData,
                       ScriptActionKind kind = ScriptActionKind::Deferred);

// MsiDoActionW puts every action it accepts into the script, as a deferred
// custom action. When the session's database has a CustomAction table it
// accepts only the actions listed there (first column), answering
// ERROR_FUNCTION_NOT_CALLED for others, as the installer does; without that
// table it accepts any non-empty name.
//
// An action that MsiDoActionW scheduled, with the value that the property of
// the action's name held at that moment.
struct ScheduledAction {
    std::wstring name;
    std::wstring customActionData;
};
std::vector<ScheduledAction> ScriptOf(MSIHANDLE session);

// A message that MsiProcessMessage received: the message type as passed (kind
// in the high byte, flags below), the text of each record field from 0 on
// (integers in decimal, null fields empty) and the text the installer writes
// to the log: the record formatted with its template, or, when field 0 is null
// and field 1 holds a number, with the Message of that number in the session
// database's Error table (which the installer then also leaves in field 0 of
// the caller's record, after a "{{Error [1]. }}" prefix), or, without such a
// row, the installer's own text "The installer has encountered an unexpected
// error ... The error code is N. ".
struct LoggedMessage {
    int type = 0;
    std::vector<std::wstring> fields;
    std::wstring text;
};
std::vector<LoggedMessage> MessagesOf(MSIHANDLE session);

// The user cancels the installation: from the `nth` next progress or
// ActionData message of the session on (1 = the very next one),
// MsiProcessMessage answers IDCANCEL, as the installer does to every such
// message once its Cancel button was pressed.
void CancelFromMessage(MSIHANDLE session, int nth);

// The lines the installer writes to its verbose log for what the custom
// action did through the API, in order:
// - for every MsiSetPropertyW that changes a property,
//   "PROPERTY CHANGE: Adding N property. Its value is 'V'.",
//   "PROPERTY CHANGE: Modifying N property. Its current value is 'OLD'. Its
//   new value: 'V'." or "PROPERTY CHANGE: Deleting N property. Its current
//   value is 'OLD'.", every value shown as "**********" while the property
//   MsiHiddenProperties (a ';'-separated list of names) lists N;
// - for every action MsiDoActionW puts into the script,
//   "Executing op: CustomActionSchedule(Action=A,ActionType=T,
//   CustomActionData=D)", where T is the action's Type in the CustomAction
//   table (0 without one) and D the data it captured; with the type's bit
//   0x2000 (hide the target) the ",CustomActionData=D" part is left out;
// - the text of every message MsiProcessMessage received (as LoggedMessage
//   has it).
// Changes made with SetSessionProperty or RunAsScriptAction are not logged.
std::vector<std::wstring> InstallerLogOf(MSIHANDLE session);

// --- Handles ----------------------------------------------------------------

// Records, views and database handles that are open (sessions not counted).
std::size_t OpenHandleCount();
bool IsHandleOpen(MSIHANDLE handle);

// --- Installation databases -------------------------------------------------

// A value of a table cell. Text that is empty is stored as null, as the
// installer stores it.
class MsiCell {
  public:
    enum class Kind { Null, Integer, String, Stream };
    MsiCell() = default;
    MsiCell(int value)
        : kind_(value == MSI_NULL_INTEGER ? Kind::Null : Kind::Integer), integer_(value) {}
    MsiCell(const wchar_t* text) : MsiCell(std::wstring(text)) {}
    MsiCell(const std::wstring& text)
        : kind_(text.empty() ? Kind::Null : Kind::String), text_(text) {}
    static MsiCell Null() { return MsiCell(); }
    static MsiCell Stream(const std::string& bytes) {
        MsiCell cell;
        cell.kind_ = Kind::Stream;
        cell.bytes_ = bytes;
        return cell;
    }
    Kind kind() const { return kind_; }
    int integer() const { return integer_; }
    const std::wstring& text() const { return text_; }
    const std::string& bytes() const { return bytes_; }

  private:
    Kind kind_ = Kind::Null;
    int integer_ = 0;
    std::wstring text_;
    std::string bytes_;
};

// A column: its name and its type definition as the installer reports it:
// s/S string, l/L localizable string, g/G temporary string, i/I and j/J
// integer, v/V stream, o/O object, followed by a size ("s72", "I2", "L0",
// "v0"); the upper-case letter marks a nullable column.
struct MsiColumn {
    std::wstring name;
    std::wstring type;
};

// A new, empty database not belonging to any session, as an open database
// handle, read-only as a package opened with MsiOpenDatabaseW (counted among
// the open handles; the caller closes it). A session's database, from
// MsiGetActiveDatabase, is writable.
MSIHANDLE CreateDatabase();

// The controls below take a session (meaning its database) or a database
// handle. They throw std::invalid_argument when misused: an unknown handle, a
// table that exists already or does not exist, a row whose cell count or cell
// kinds do not match the columns, a null in a column that is not nullable.
void CreateTable(MSIHANDLE sessionOrDatabase, const std::wstring& table,
                 const std::vector<MsiColumn>& columns);
void InsertRow(MSIHANDLE sessionOrDatabase, const std::wstring& table,
               const std::vector<MsiCell>& cells);
void DropTable(MSIHANDLE sessionOrDatabase, const std::wstring& table);
bool HasTable(MSIHANDLE sessionOrDatabase, const std::wstring& table);
std::vector<MsiColumn> ColumnsOf(MSIHANDLE sessionOrDatabase, const std::wstring& table);
std::vector<std::vector<MsiCell>> RowsOf(MSIHANDLE sessionOrDatabase, const std::wstring& table);

// The database of `session` becomes the database behind `databaseHandle`, so
// that both see the same tables.
void ShareDatabase(MSIHANDLE session, MSIHANDLE databaseHandle);

}  // namespace standin
