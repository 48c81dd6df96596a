// What goes through an installer handle: reading properties, installer
// formatting, scheduling actions, and the installation database. Nothing here
// raises or logs; failures give empty text, false or no database. The
// installer handle passed in belongs to the installer and is never closed.
#pragma once

#include "installer/DatabaseHandle.h"
#include "installer/MsiApi.h"

#include <string>

namespace morvane {

// The value of property `name`, or empty text when it is not set or cannot be
// read. Two calls of MsiGetPropertyW: a probe declaring capacity 0, then one
// read into a buffer of exactly the reported length plus the terminator.
std::wstring GetProperty(MSIHANDLE install, const std::wstring& name);

// `text` with installer formatting applied ([Property], [\x], {...}), or
// empty text when `text` is empty (no installer call) or formatting fails.
std::wstring FormatText(MSIHANDLE install, const std::wstring& text);

// Runs or schedules `action` with MsiDoActionW, then clears the property of
// the same name. True only when both succeed; when MsiDoActionW fails the
// property is left as it was.
bool ScheduleAction(MSIHANDLE install, const std::wstring& action);

// The database to read: `handle` itself, borrowed, when it is a database
// handle; otherwise the installer's active database, owned. Get() is 0 when
// there is none.
DatabaseHandle AcquireDatabase(MSIHANDLE handle);

// The installer's protocol for a text of any length. `call(buffer, &size)`
// is one call of an installer function that returns text. It is called first
// with an empty buffer and capacity 0; when that answers ERROR_MORE_DATA, once
// more with a buffer of the reported length plus one. The text up to its
// terminator after a final ERROR_SUCCESS; empty text in every other case, and
// when the first call already succeeds.
template <typename Call>
std::wstring ReadInstallerText(Call call) {
    wchar_t probe[1] = {L'\0'};
    DWORD size = 0;
    if (call(probe, &size) != ERROR_MORE_DATA) return std::wstring();
    if (size == static_cast<DWORD>(-1)) return std::wstring();
    ++size;
    std::wstring buffer(size, L'\0');
    if (call(&buffer[0], &size) != ERROR_SUCCESS) return std::wstring();
    buffer.resize(buffer.find(L'\0'));
    return buffer;
}

}  // namespace morvane
