// Delivers an Exception to the user: to the installer (its log, and a message
// depending on the user interface level) while the action runs from the
// installation script, else in a message box. Reporting never changes the
// caller's result and never raises on its own account; a handle of 0 makes
// every operation here do nothing.
#pragma once

#include <string>

#include "errors/Exception.h"
#include "installer/MsiApi.h"

namespace morvane {

// LogException while the installer runs a script action (deferred, rollback,
// commit), else ShowException. False when a delivery to the log failed (a
// message box counts as delivered).
bool ReportException(const Exception& e, MSIHANDLE install);

// A message-form Exception as a warning (LogText), a numbered one as an error
// with its arguments (LogErrorNumber). False when the record could not be
// made or the installer refused the message (-1).
bool LogException(const Exception& e, MSIHANDLE install);

// What an Exception is about, for a line that names it: its first argument
// (the file, for a file's failure), else its message.
std::wstring SubjectOf(const Exception& e);

// A message-form Exception in a message box; a numbered one formatted from
// its Error table message, and nothing when the table has no such message.
void ShowException(const Exception& e, MSIHANDLE install);

// Sends `text` as a warning through the template "[1]". Answers what
// MsiProcessMessage answers, 0 for handle 0, -1 when the record cannot be
// made.
int LogText(MSIHANDLE install, const std::wstring& text);

// Sends `text` as an information message (INSTALLMESSAGE_INFO) through the
// template "[1]": the installer writes it to its log and shows nothing.
// Answers what MsiProcessMessage answers, 0 for handle 0.
int LogInfo(MSIHANDLE install, const std::wstring& text);

// Sends error `number` with the texts of `arguments` (an Exception's
// Arguments) in the fields after it; the installer takes the template from its
// Error table. Answers what MsiProcessMessage answers, 0 for handle 0 or an
// empty (absent) argument sequence, -1 when the record cannot be made.
int LogErrorNumber(MSIHANDLE install, int number, const std::wstring& arguments);

// Formats `errorTemplate` through the installer with the texts of
// `arguments` in fields 2 onwards; field 1 stays empty, so a [1] in the
// template gives nothing. False, with `text` unchanged, when the installer
// cannot format the record.
bool FormatErrorText(MSIHANDLE install, const std::wstring& errorTemplate,
                     const std::wstring& arguments, std::wstring& text);

// Formats `errorTemplate` with the texts of `arguments` in fields 2 onwards
// (field 1 stays empty) and shows the result in a message box. Nothing for
// handle 0, an absent argument sequence or a record that cannot be formatted.
void ShowFormattedError(MSIHANDLE install, const std::wstring& errorTemplate,
                        const std::wstring& arguments);

}  // namespace morvane
