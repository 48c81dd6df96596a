// What the give-back's stand-in tests share: the deferred exports run as the
// installer runs them in a script, with what they said, and the package of
// two sets with GiveBackOnUninstall over a folder (one changes settings.ini,
// one creates made.txt), whose data a test completes with the properties of
// a removal. Stand-in only.
#pragma once

#ifndef _WIN32

#include <string>
#include <vector>

#include "standin/MsiControl.h"
#include "support/ActionDataText.h"

namespace morvane::test {

// settings.ini before the installation, and as it leaves it.
extern const std::string kGiveBackOriginal;
extern const std::string kGiveBackLeft;

// One run of a deferred export.
struct ActionRun {
    UINT result = 0;
    std::vector<standin::LoggedMessage> messages;

    // The lines of what was done, and the numbers of what went wrong.
    std::wstring Lines() const;
    std::vector<std::wstring> Numbers() const;
};

// Runs the export of `kind` (the update, rollback or commit) over `data` in
// a new stand-in session.
ActionRun RunScriptAction(standin::ScriptActionKind kind, const std::wstring& data);

// The two sets over `dir` and their rules.
std::vector<SetRow> GiveBackSets(const std::wstring& dir);
std::vector<RuleRow> GiveBackRules();

// `data` with one more property row at the end of its section 0.
std::wstring WithProperty(const std::wstring& data, const std::wstring& name,
                          const std::wstring& value);

}  // namespace morvane::test

#endif
