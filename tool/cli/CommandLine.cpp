#include "windows/CommandLine.h"

namespace morvane::tool {

const wchar_t kUsage[] =
    L"usage: morvane lint PACKAGE.msi [--werror] [PROPERTY=VALUE ...]\n"
    L"       morvane preview PACKAGE.msi [--target DIR] [--out DIR] [--uninstall] "
    L"[PROPERTY=VALUE ...]";

bool ParseCommandLine(const std::vector<std::wstring>& arguments, CommandLine& line,
                      std::wstring& error) {
    if (arguments.empty()) {
        error = L"no command";
        return false;
    }
    line.command = arguments[0];
    if (line.command != L"lint" && line.command != L"preview") {
        error = L"unknown command " + line.command;
        return false;
    }
    const bool preview = line.command == L"preview";
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        const auto value = [&](std::wstring& into) {
            if (i + 1 >= arguments.size()) {
                error = argument + L" needs a value";
                return false;
            }
            into = arguments[++i];
            return true;
        };
        if (argument == L"--werror" && !preview) {
            line.warningsAreErrors = true;
        } else if (argument == L"--uninstall" && preview) {
            line.uninstall = true;
        } else if (argument == L"--target" && preview) {
            if (!value(line.target)) return false;
        } else if (argument == L"--out" && preview) {
            if (!value(line.out)) return false;
        } else if (argument.rfind(L"--", 0) == 0) {
            error = L"unknown option " + argument;
            return false;
        } else if (argument.find(L'=') != std::wstring::npos && argument[0] != L'=') {
            const std::size_t equals = argument.find(L'=');
            line.properties.emplace_back(argument.substr(0, equals), argument.substr(equals + 1));
        } else if (line.package.empty()) {
            line.package = argument;
        } else {
            error = L"more than one package: " + line.package + L", " + argument;
            return false;
        }
    }
    if (line.package.empty()) {
        error = L"no package";
        return false;
    }
    return true;
}

}  // namespace morvane::tool
