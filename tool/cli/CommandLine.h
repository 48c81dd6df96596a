// The tool's command line: a command, the package, options and PROPERTY=VALUE
// settings, in any order after the command.
#pragma once

#include <string>
#include <vector>

#include "windows/PackageSession.h"

namespace morvane::tool {

struct CommandLine {
    std::wstring command;  // "lint" or "preview"
    std::wstring package;
    bool warningsAreErrors = false;  // --werror
    bool uninstall = false;          // --uninstall
    std::wstring target;             // --target DIR
    std::wstring out;                // --out DIR
    PropertySettings properties;
};

// False, with the reason in `error`, for an unknown option, a missing value or
// package, or a second package.
bool ParseCommandLine(const std::vector<std::wstring>& arguments, CommandLine& line,
                      std::wstring& error);

// How to call the tool.
extern const wchar_t kUsage[];

}  // namespace morvane::tool
