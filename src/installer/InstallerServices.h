// What goes through an installer handle: reading properties, installer
// formatting, scheduling actions, and the installation database. Nothing here
// raises or logs; failures give empty text, false or no database. The
// installer handle passed in belongs to the installer and is never closed.
#pragma once

#include "installer/DatabaseHandle.h"
#include "installer/MsiApi.h"

#include <string>
#include <vector>

namespace morvane {

// The value of property `name`, or empty text when it is not set or cannot be
// read. Two calls of MsiGetPropertyW: a probe declaring capacity 0, then one
// read into a buffer of exactly the reported length plus the terminator.
std::wstring GetProperty(MSIHANDLE install, const std::wstring& name);

// The value of property `name` in `value`, as GetProperty reads it, and
// whether the read succeeded: an unset property is empty text and true; a
// failed read is empty text and false.
bool ReadProperty(MSIHANDLE install, const std::wstring& name, std::wstring& value);

// Adds `names` to the installer's MsiHiddenProperties, the ';'-separated list
// of properties whose values the installer leaves out of its log, keeping
// every name already listed there (and their order). Names already listed
// are not added again; when nothing is missing the property is not written.
// False when the list cannot be read or written.
bool HideProperties(MSIHANDLE install, const std::vector<std::wstring>& names);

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
// more with a buffer of the reported length plus one. True with the text, as
// long as the second call reports it, after a final ERROR_SUCCESS (a
// formatted "[~]" leaves a NUL inside it, which is kept), and with empty text
// when the first call already succeeds; false with empty text in every other
// case.
template <typename Call>
bool TryReadInstallerText(Call call, std::wstring& text) {
    text.clear();
    wchar_t probe[1] = {L'\0'};
    DWORD size = 0;
    const UINT first = call(probe, &size);
    if (first == ERROR_SUCCESS) return true;
    if (first != ERROR_MORE_DATA || size == static_cast<DWORD>(-1)) return false;
    ++size;
    std::wstring buffer(size, L'\0');
    if (call(&buffer[0], &size) != ERROR_SUCCESS) return false;
    // Up to the reported length, not the first NUL: a text cut short there
    // would pass for the whole one.
    buffer.resize(size < buffer.size() ? size : buffer.find(L'\0'));
    text = std::move(buffer);
    return true;
}

// The same, answering the text alone: empty text when the read failed.
template <typename Call>
std::wstring ReadInstallerText(Call call) {
    std::wstring text;
    TryReadInstallerText(call, text);
    return text;
}

}  // namespace morvane
