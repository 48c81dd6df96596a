// The tool's command line: a command, the package, options and PROPERTY=VALUE
// settings, in any order after the command; or a request for the usage or
// the version.
#pragma once

#include <string>
#include <vector>

#include "cli/PropertySettings.h"

namespace morvane::tool {

enum class Request {
    Run,      // run `command`
    Help,     // print the usage (of `command` when one is given) and exit 0
    Version,  // print the version and exit 0
};

struct CommandLine {
    Request request = Request::Run;
    std::wstring command;  // "lint", "preview", or empty with Request::Help
    std::wstring package;
    bool warningsAreErrors = false;     // --werror
    std::vector<std::wstring> ignored;  // --ignore CODE, as given
    bool uninstall = false;             // --uninstall
    std::wstring target;                // --target DIR
    std::wstring out;                   // --out DIR
    PropertySettings properties;
};

// False, with the reason in `error`, for an unknown command or option, a
// missing value or package, a second package, or a code for --ignore that
// names no finding.
bool ParseCommandLine(const std::vector<std::wstring>& arguments, CommandLine& line,
                      std::wstring& error);

// How to call the tool: every command, or the one named.
std::wstring UsageText(const std::wstring& command = L"");

}  // namespace morvane::tool
