// Stand-in installer sessions: properties, formatting, the script that
// scheduled actions go into, run modes and the message log.
#include "MsiModel.h"

#include "standin/Faults.h"
#include "standin/Ui.h"

#include <algorithm>
#include <cwctype>
#include <stdexcept>

namespace standin::msi {
namespace {

// Keeps the state of installer sessions: properties, the script, the message list and the log, all
// held in the Session object a handle names. Each Msi function calls Enter first, which can make
// it fail at once, then takes Mutex() and looks up its handles, so pointers into the handle table
// are used only under the lock. Formatting requests and processed messages both pass through
// FormatRecord. The functions in namespace standin set up and read the same state directly, and
// throw through SessionOrThrow where the Msi functions return codes. RunAsScriptAction switches a
// session to script mode, which narrows what Visible returns and changes what MsiGetMode answers.
Session& SessionOrThrow(MSIHANDLE handle) {
    Session* session = FindSession(handle);
    if (session == nullptr) throw std::invalid_argument("not a stand-in installer session");
    return *session;
}

// Decides whether a reference names a record field or a property. Only plain digits count, so
// "[12]" is a field while "[-1]" and "[1a]" go on to be looked up as properties.
bool AllDigits(const std::wstring& text) {
    if (text.empty()) return false;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
    }
    return true;
}

// Position of the bracket that closes the one at `open`, nested pairs
// counted; npos when it is never closed.
std::size_t Closing(const std::wstring& text, std::size_t open, wchar_t opening, wchar_t closing) {
    // `open` must be the position of an opening bracket, so that depth is 1 after the first step.
    // In "[a[b]c]" from 0, depth goes 1, 2 at the inner bracket, 1 after "b", and reaches 0 at
    // position 6, which is returned.
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        if (text[i] == opening) {
            ++depth;
        } else if (text[i] == closing && --depth == 0) {
            return i;
        }
    }
    return std::wstring::npos;
}

// Expands a template in one pass from left to right, calling itself for the inside of a reference
// and for the body of a group. Text that a reference yields is not scanned again, so a property
// whose value is "[X]" comes out as those three characters.
class Formatter {
  public:
    Formatter(const Session* session, const Record& record) : session_(session), record_(record) {}

    // Expands [..] references and {..} groups. `missing` is set when a
    // reference resolved to nothing, which removes an enclosing group.
    std::wstring Run(const std::wstring& text, bool& missing) const {
        std::wstring out;
        std::size_t i = 0;
        while (i < text.size()) {
            const wchar_t c = text[i];
            if (c == L'[') {
                // "[\x...]" stands for the character x itself, brackets
                // included; "[\]" for nothing.
                if (i + 1 < text.size() && text[i + 1] == L'\\') {
                    // The search starts after the escaped character, so that a closing bracket can
                    // itself be escaped: in "[\]]" the character at i + 2 is "]" and the one at i
                    // + 3 ends the reference. Only when nothing closes it from there on is i + 2
                    // tried, the case of "[\]" at the end of a text.
                    std::size_t close = text.find(L']', i + 3);
                    const bool empty = close == std::wstring::npos;
                    if (empty) close = text.find(L']', i + 2);
                    if (close == std::wstring::npos) {
                        out.append(text, i, std::wstring::npos);
                        break;
                    }
                    if (!empty) out += text[i + 2];
                    i = close + 1;
                    continue;
                }
                const std::size_t close = Closing(text, i, L'[', L']');
                // A bracket that is never closed ends the expansion: the rest is copied as it
                // stands, so "a[b" stays "a[b".
                if (close == std::wstring::npos) {
                    out.append(text, i, std::wstring::npos);
                    break;
                }
                // The name is expanded before it is looked up, so references can nest: with
                // "ProductCode" in field 1, "[[1]]" first becomes the name ProductCode and then
                // that property's value.
                const std::wstring inner = Run(text.substr(i + 1, close - i - 1), missing);
                out += Resolve(inner, missing);
                i = close + 1;
            } else if (c == L'{') {
                const std::size_t close = Closing(text, i, L'{', L'}');
                if (close == std::wstring::npos) {
                    out.append(text, i, std::wstring::npos);
                    break;
                }
                const std::wstring body = text.substr(i + 1, close - i - 1);
                if (body.empty()) {
                    // An empty group is dropped.
                } else if (body.find(L'[') == std::wstring::npos) {
                    // A group without references stays as written, braces included.
                    out.append(text, i, close - i + 1);
                } else if (body.find(L'{') != std::wstring::npos) {
                    // The installer drops a group with references that holds
                    // another group.
                } else {
                    // The group gets a flag of its own, so an unresolved reference removes this
                    // group only and is not reported to the caller. With field 1 set to "a" and
                    // field 2 null, "[1]{, [2]}" gives "a".
                    bool groupMissing = false;
                    const std::wstring formatted = Run(body, groupMissing);
                    if (!groupMissing) out += formatted;
                }
                i = close + 1;
            } else {
                out += c;
                ++i;
            }
        }
        return out;
    }

  private:
    std::wstring Resolve(const std::wstring& name, bool& missing) const {
        if (name.empty()) return std::wstring();
        // The count constructor is needed here: a string built from the literal L"\0" would stop
        // at the terminator and be empty, while this one holds a single null character.
        if (name == L"~") return std::wstring(1, L'\0');
        if (AllDigits(name)) {
            const unsigned long field = std::stoul(name);
            // Field 0 is accepted too, and gives the template's own text unexpanded. A field that
            // is not null counts as found even when TextOf gives empty text for it, as for a
            // stream, so it does not remove its group.
            if (field <= record_.Count() && record_.fields[field].kind() != Value::Kind::Null) {
                return TextOf(record_.fields[field]);
            }
            missing = true;
            return std::wstring();
        }
        // Environment variables, file and component paths have no model here.
        if (name[0] == L'%' || name[0] == L'#' || name[0] == L'!' || name[0] == L'$') {
            missing = true;
            return std::wstring();
        }
        // Without a session a property reference stays as written.
        if (session_ == nullptr) return L"[" + name + L"]";
        if (const std::wstring* value = session_->Visible(name)) return *value;
        missing = true;
        return std::wstring();
    }

    const Session* session_;
    // Held by reference, so a Formatter must not outlive its record; FormatRecord uses it only as
    // a temporary.
    const Record& record_;
};

}  // namespace

// The pointer leads into the property map, so it holds only until that property is erased, and
// assigning to the property changes the text behind it. Callers use it while they hold the lock.
const std::wstring* Session::Visible(const std::wstring& name) const {
    if (scheduled && name != L"CustomActionData" && name != L"ProductCode" && name != L"UserSID") {
        return nullptr;
    }
    const auto it = properties.find(name);
    return it == properties.end() ? nullptr : &it->second;
}

std::wstring FormatRecord(const Session* session, const Record& record) {
    std::wstring pattern;
    // Field 0 must exist, which MsiCreateRecord ensures by allocating one field more than it is
    // asked for. With "a" in field 1 and null in field 2, the generated pattern gives "1: a 2:  ",
    // since a null field outside a group simply expands to nothing.
    if (record.fields[0].kind() == Value::Kind::Null) {
        // Without a template the installer lists the fields: "1: [1] 2: [2] ".
        for (UINT i = 1; i <= record.Count(); ++i) {
            pattern += std::to_wstring(i) + L": [" + std::to_wstring(i) + L"] ";
        }
    } else {
        pattern = TextOf(record.fields[0]);
    }
    // Needed only to satisfy Run: outside a group an unresolved reference leaves a gap and the
    // rest of the text stays, so the result is ignored.
    bool missing = false;
    return Formatter(session, record).Run(pattern, missing);
}

namespace {

// What the installer logs for an error number that the Error table lacks.
const wchar_t* const kNoErrorRowTemplate =
    L"The installer has encountered an unexpected error installing this package. This may "
    L"indicate a problem with this package. The error code is [1]. ";

// The Message of error `number` in the session database's Error table, or
// empty text.
std::wstring ErrorTemplate(const Session& session, int number) {
    const auto it = session.database->tables.find(L"Error");
    if (it == session.database->tables.end()) return std::wstring();
    const Table& table = it->second;
    // The column count serves as "not found", being one past the last valid position. Columns are
    // looked up by name, so their order in the table does not matter, but each row must hold a
    // cell for every column.
    std::size_t errorColumn = table.columns.size();
    std::size_t messageColumn = table.columns.size();
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (table.columns[i].name == L"Error") errorColumn = i;
        if (table.columns[i].name == L"Message") messageColumn = i;
    }
    if (errorColumn == table.columns.size() || messageColumn == table.columns.size()) {
        return std::wstring();
    }
    for (const auto& row : table.rows) {
        if (row[errorColumn].kind() == Value::Kind::Integer &&
            row[errorColumn].integer() == number) {
            return TextOf(row[messageColumn]);
        }
    }
    return std::wstring();
}

// With a CustomAction table only the actions it lists can run; a session
// without one (a test's bare session) takes any name but the empty one.
bool IsKnownAction(const Session& session, const std::wstring& action) {
    // Names are compared exactly, case included, against the first column. A CustomAction table
    // without rows therefore refuses every action, unlike a database that has no such table.
    if (action.empty()) return false;
    const auto it = session.database->tables.find(L"CustomAction");
    if (it == session.database->tables.end()) return true;
    const Table& table = it->second;
    for (const auto& row : table.rows) {
        if (!row.empty() && row[0].kind() == Value::Kind::String && row[0].text() == action) {
            return true;
        }
    }
    return false;
}

// The Type of `action` in the session database's CustomAction table; 0 when
// there is no such table or row.
int ActionType(const Session& session, const std::wstring& action) {
    const auto it = session.database->tables.find(L"CustomAction");
    if (it == session.database->tables.end()) return 0;
    const Table& table = it->second;
    std::size_t typeColumn = table.columns.size();
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (table.columns[i].name == L"Type") typeColumn = i;
    }
    if (typeColumn == table.columns.size()) return 0;
    for (const auto& row : table.rows) {
        if (!row.empty() && row[0].kind() == Value::Kind::String && row[0].text() == action &&
            row[typeColumn].kind() == Value::Kind::Integer) {
            return row[typeColumn].integer();
        }
    }
    return 0;
}

// The installer leaves out of its log the values of the properties that
// MsiHiddenProperties names (';'-separated, whole names).
bool IsHidden(const Session& session, const std::wstring& name) {
    // The list is read at the moment of the call, so a change to MsiHiddenProperties affects only
    // what is logged afterwards.
    const auto it = session.properties.find(L"MsiHiddenProperties");
    if (it == session.properties.end()) return false;
    const std::wstring& list = it->second;
    for (std::size_t begin = 0; begin <= list.size();) {
        // std::min turns the npos after the last name into the list's length. For "A;BC" the
        // ranges are 0 to 1 and 2 to 4; begin then becomes 5, past the length of 4, and the loop
        // ends. Spaces around a name are not trimmed.
        const std::size_t end = std::min(list.find(L';', begin), list.size());
        if (list.compare(begin, end - begin, name) == 0) return true;
        begin = end + 1;
    }
    return false;
}

// A mask of fixed length, so the log does not show how long the hidden value is either.
const wchar_t* const kHiddenValue = L"**********";

// Null `before` means the property was not set, and empty `after` means it is being removed. Two
// cases log nothing: removing a property that is not set, and setting the value it already has.
void LogPropertyChange(Session& session, const std::wstring& name, const std::wstring* before,
                       const std::wstring& after) {
    const bool hidden = IsHidden(session, name);
    const auto shown = [&](const std::wstring& value) {
        return L"'" + (hidden ? std::wstring(kHiddenValue) : value) + L"'";
    };
    const std::wstring head = L"PROPERTY CHANGE: ";
    if (before == nullptr) {
        if (after.empty()) return;
        session.log.push_back(head + L"Adding " + name + L" property. Its value is " +
                              shown(after) + L".");
    } else if (after.empty()) {
        session.log.push_back(head + L"Deleting " + name + L" property. Its current value is " +
                              shown(*before) + L".");
    } else if (*before != after) {
        session.log.push_back(head + L"Modifying " + name + L" property. Its current value is " +
                              shown(*before) + L". Its new value: " + shown(after) + L".");
    }
}

// Bit 0x2000 of a custom action's type keeps its data out of the log.
constexpr int kHideTarget = 0x2000;

// An action without a known type logs as type 0, with its data. With type 9217 (0x2401) bit 0x2000
// is set, so the line for action A ends right after the type:
// "CustomActionSchedule(Action=A,ActionType=9217)".
void LogScheduledAction(Session& session, const ScheduledAction& action) {
    const int type = ActionType(session, action.name);
    std::wstring line = L"Executing op: CustomActionSchedule(Action=" + action.name +
                        L",ActionType=" + std::to_wstring(type);
    if ((type & kHideTarget) == 0) line += L",CustomActionData=" + action.customActionData;
    session.log.push_back(line + L")");
}

const struct ResetSessions {
    ResetSessions() {
        // Sessions live in the handle table, which resets itself; nothing else
        // is kept here.
        RegisterReset([] {});
    }
} resetSessions;

}  // namespace
}  // namespace standin::msi

using namespace standin;
using namespace standin::msi;

// A property that is not set, or that a script action may not see, reads as empty text with
// ERROR_SUCCESS, so the caller cannot tell the two apart. The null name is turned into empty text
// first because Enter needs something to log, and is refused only after the handle has been
// checked.
UINT WINAPI MsiGetPropertyW(MSIHANDLE hInstall, LPCWSTR szName, LPWSTR szValueBuf,
                            LPDWORD pcchValueBuf) {
    const std::wstring name = szName == nullptr ? std::wstring() : std::wstring(szName);
    if (standin::Enter("MsiGetPropertyW", name + L" " + CapacityText(pcchValueBuf))) {
        return ERROR_FUNCTION_FAILED;
    }
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    const Session* session = FindSession(hInstall);
    if (session == nullptr) return ERROR_INVALID_HANDLE;
    if (szName == nullptr) return ERROR_INVALID_PARAMETER;
    const std::wstring* value = session->Visible(name);
    return CopyOut(value == nullptr ? std::wstring() : *value, szValueBuf, pcchValueBuf);
}

UINT WINAPI MsiSetPropertyW(MSIHANDLE hInstall, LPCWSTR szName, LPCWSTR szValue) {
    const std::wstring name = szName == nullptr ? std::wstring() : std::wstring(szName);
    if (standin::Enter("MsiSetPropertyW", name)) return ERROR_FUNCTION_FAILED;
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    Session* session = FindSession(hInstall);
    if (session == nullptr) return ERROR_INVALID_HANDLE;
    if (szName == nullptr) return ERROR_INVALID_PARAMETER;
    if (name.empty()) return ERROR_FUNCTION_FAILED;
    const std::wstring value = szValue == nullptr ? std::wstring() : std::wstring(szValue);
    const auto it = session->properties.find(name);
    // Must come before the write: the old value is passed as a pointer into the map, and erasing
    // or assigning first would destroy what the log line is to show. A change to
    // MsiHiddenProperties is itself logged under the old list.
    LogPropertyChange(*session, name, it == session->properties.end() ? nullptr : &it->second,
                      value);
    // Setting empty or null text removes the property, so it counts as missing when a template
    // refers to it.
    if (value.empty()) {
        session->properties.erase(name);
    } else {
        session->properties[name] = value;
    }
    return ERROR_SUCCESS;
}

UINT WINAPI MsiFormatRecordW(MSIHANDLE hInstall, MSIHANDLE hRecord, LPWSTR szResultBuf,
                             LPDWORD pcchResultBuf) {
    if (standin::Enter("MsiFormatRecordW", CapacityText(pcchResultBuf))) {
        return ERROR_FUNCTION_FAILED;
    }
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    const Session* session = nullptr;
    // Handle 0 is a valid request to format without a session, which leaves property references as
    // written. Any other handle must be a session.
    if (hInstall != 0) {
        session = FindSession(hInstall);
        if (session == nullptr) return ERROR_INVALID_HANDLE;
    }
    const Record* record = Find<Record>(hRecord);
    if (record == nullptr) return ERROR_INVALID_HANDLE;
    return CopyOut(FormatRecord(session, *record), szResultBuf, pcchResultBuf);
}

UINT WINAPI MsiDoActionW(MSIHANDLE hInstall, LPCWSTR szAction) {
    const std::wstring action = szAction == nullptr ? std::wstring() : std::wstring(szAction);
    if (standin::Enter("MsiDoActionW", action)) return ERROR_FUNCTION_FAILED;
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    Session* session = FindSession(hInstall);
    if (session == nullptr) return ERROR_INVALID_HANDLE;
    if (szAction == nullptr) return ERROR_INVALID_PARAMETER;
    if (!IsKnownAction(*session, action)) return ERROR_FUNCTION_NOT_CALLED;
    // Every action is taken for a deferred custom action: it goes into the
    // script with the value of the property named like it.
    const auto it = session->properties.find(action);
    // The value is copied at scheduling time, so changing the property later does not alter an
    // action already in the script. The same property can thus carry different data for two calls.
    session->script.push_back(
        ScheduledAction{action, it == session->properties.end() ? std::wstring() : it->second});
    LogScheduledAction(*session, session->script.back());
    return ERROR_SUCCESS;
}

BOOL WINAPI MsiGetMode(MSIHANDLE hInstall, MSIRUNMODE eRunMode) {
    if (standin::Enter("MsiGetMode", std::to_wstring(static_cast<int>(eRunMode)))) return FALSE;
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    const Session* session = FindSession(hInstall);
    if (session == nullptr) return FALSE;
    // A rollback or commit action is also a scheduled one, so with ScriptActionKind::Rollback both
    // MSIRUNMODE_SCHEDULED and MSIRUNMODE_ROLLBACK answer TRUE. Outside script mode all of them
    // answer FALSE, whatever scriptKind holds.
    switch (eRunMode) {
        case MSIRUNMODE_SCHEDULED:
            return session->scheduled ? TRUE : FALSE;
        case MSIRUNMODE_ROLLBACK:
            return session->scheduled && session->scriptKind == ScriptActionKind::Rollback;
        case MSIRUNMODE_COMMIT:
            return session->scheduled && session->scriptKind == ScriptActionKind::Commit;
        default:
            return FALSE;
    }
}

int WINAPI MsiProcessMessage(MSIHANDLE hInstall, INSTALLMESSAGE eMessageType, MSIHANDLE hRecord) {
    if (standin::Enter("MsiProcessMessage", std::to_wstring(static_cast<int>(eMessageType)))) {
        return -1;
    }
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    Session* session = FindSession(hInstall);
    Record* record = Find<Record>(hRecord);
    // Documented as -1; Wine answers ERROR_INVALID_HANDLE (6) instead.
    if (session == nullptr || record == nullptr) return -1;
    LoggedMessage message;
    message.type = static_cast<int>(eMessageType);
    // The fields are captured before a template may be written into the record below, so the
    // logged message shows what the caller passed, with a null field 0 as empty text.
    for (const Value& field : record->fields) message.fields.push_back(TextOf(field));
    // A copy, so that the fallback template for an unknown error number can be used without
    // appearing in the caller's record.
    Record toFormat = *record;
    // The top byte carries the kind of message; the lower bits can carry button and icon flags,
    // which would otherwise defeat the comparisons below.
    const int kind = static_cast<int>(eMessageType) & 0xFF000000;
    if (record->fields[0].kind() == Value::Kind::Null && record->Count() >= 1 &&
        record->fields[1].kind() == Value::Kind::Integer &&
        (kind == INSTALLMESSAGE_ERROR || kind == INSTALLMESSAGE_WARNING ||
         kind == INSTALLMESSAGE_FATALEXIT || kind == INSTALLMESSAGE_USER)) {
        const std::wstring found = ErrorTemplate(*session, record->fields[1].integer());
        if (found.empty()) {
            toFormat.fields[0] = Value(std::wstring(kNoErrorRowTemplate));
        } else {
            // The installer leaves the template it used in the caller's
            // record; the doubled braces keep the prefix out of the log.
            record->fields[0] = Value(L"{{Error [1]. }}" + found);
            toFormat = *record;
        }
    }
    message.text = FormatRecord(session, toFormat);
    session->log.push_back(message.text);
    session->messages.push_back(std::move(message));
    // Runs after the message is recorded, so a cancelled message still appears in the log and the
    // list. The counter stops at 0 and is not disarmed, so every later progress or ActionData
    // message is answered with IDCANCEL too; other kinds neither count nor cancel.
    if ((kind == INSTALLMESSAGE_PROGRESS || kind == INSTALLMESSAGE_ACTIONDATA) &&
        session->messagesBeforeCancel >= 0) {
        if (session->messagesBeforeCancel == 0) return IDCANCEL;
        --session->messagesBeforeCancel;
    }
    return 0;
}

namespace standin {

void CancelFromMessage(MSIHANDLE session, int nth) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    // With nth = 3 the counter starts at 2: two messages bring it to 0 and the third is cancelled.
    // An nth of 1 cancels the first one, and 0 gives -1, which disarms it.
    SessionOrThrow(session).messagesBeforeCancel = nth - 1;
}

// Stores the value as MsiSetPropertyW does, but without a call to Enter or a PROPERTY CHANGE line,
// so test setup leaves no trace in the installer log.
void SetSessionProperty(MSIHANDLE session, const std::wstring& name, const std::wstring& value) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    Session& s = SessionOrThrow(session);
    if (value.empty()) {
        s.properties.erase(name);
    } else {
        s.properties[name] = value;
    }
}

// Reads the map directly and not through Visible, so a test can still check any property after the
// session has become a script action.
std::wstring SessionProperty(MSIHANDLE session, const std::wstring& name) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    const Session& s = SessionOrThrow(session);
    const auto it = s.properties.find(name);
    return it == s.properties.end() ? std::wstring() : it->second;
}

bool HasSessionProperty(MSIHANDLE session, const std::wstring& name) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    return SessionOrThrow(session).properties.count(name) == 1;
}

void RunAsScriptAction(MSIHANDLE session, const std::wstring& customActionData,
                       ScriptActionKind kind) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    Session& s = SessionOrThrow(session);
    s.scheduled = true;
    s.scriptKind = kind;
    // Empty data leaves the property unset, even if an earlier run had set it, so a group that
    // refers to CustomActionData is removed.
    if (customActionData.empty()) {
        s.properties.erase(L"CustomActionData");
    } else {
        s.properties[L"CustomActionData"] = customActionData;
    }
}

// Returns a copy made under the lock, so the result stays valid and unchanged when more actions
// are scheduled or the handle is closed.
std::vector<ScheduledAction> ScriptOf(MSIHANDLE session) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    return SessionOrThrow(session).script;
}

std::vector<LoggedMessage> MessagesOf(MSIHANDLE session) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    return SessionOrThrow(session).messages;
}

std::vector<std::wstring> InstallerLogOf(MSIHANDLE session) {
    std::lock_guard<std::recursive_mutex> lock(Mutex());
    return SessionOrThrow(session).log;
}

}  // namespace standin
