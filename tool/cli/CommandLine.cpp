#include "cli/CommandLine.h"

#include "lint/FindingKinds.h"

namespace morvane::tool {
namespace {

const wchar_t kLintUsage[] =
    L"usage: morvane lint PACKAGE.msi [--werror] [--ignore CODE ...] [PROPERTY=VALUE ...]\n"
    L"  Checks the package's Morvane tables, actions and Error rows; one finding a line.\n"
    L"  --werror       a warning fails lint too\n"
    L"  --ignore CODE  leave out the findings of CODE (M311, say); may be repeated\n"
    L"  Exit status: 0 without errors, 1 with one, 2 when the package cannot be read.\n";

const wchar_t kPreviewUsage[] =
    L"usage: morvane preview PACKAGE.msi [--target DIR] [--out DIR] [--uninstall] "
    L"[PROPERTY=VALUE ...]\n"
    L"  Runs the installation's update over copies of the files and shows what changes.\n"
    L"  --target DIR   read every path below DIR by its drive root\n"
    L"  --out DIR      also write each new file below DIR by its drive root\n"
    L"  --uninstall    the sets of a removal instead of an installation, after what it\n"
    L"                 would give back on this machine (GiveBackOnUninstall)\n"
    L"  Exit status: 0 when the update succeeds, 1 when it fails or a file could not be\n"
    L"  read or written, 2 when the package cannot be read.\n";

const wchar_t kCommonUsage[] =
    L"usage: morvane help [COMMAND] | --help | -h   the usage, of every command or of one\n"
    L"       morvane --version                      the version of morvane and Morvane.dll\n";

bool IsHelp(const std::wstring& argument) { return argument == L"--help" || argument == L"-h"; }

bool IsCommand(const std::wstring& name) { return name == L"lint" || name == L"preview"; }

bool IsFindingCode(const std::wstring& code) {
    for (const FindingKind& kind : Findings::kAll) {
        if (code == kind.code) return true;
    }
    return false;
}

// The options after the command; false with `error` set for a wrong one.
bool ParseOptions(const std::vector<std::wstring>& arguments, CommandLine& line,
                  std::wstring& error) {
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
        } else if (argument == L"--ignore" && !preview) {
            std::wstring code;
            if (!value(code)) return false;
            if (!IsFindingCode(code)) {
                error = L"--ignore " + code + L": no finding has this code";
                return false;
            }
            line.ignored.push_back(code);
        } else if (argument == L"--uninstall" && preview) {
            line.uninstall = true;
        } else if (argument == L"--target" && preview) {
            if (!value(line.target)) return false;
        } else if (argument == L"--out" && preview) {
            if (!value(line.out)) return false;
        } else if (argument.rfind(L"-", 0) == 0) {
            error = L"unknown option " + argument + L" for " + line.command;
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

}  // namespace

std::wstring UsageText(const std::wstring& command) {
    if (command == L"lint") return kLintUsage;
    if (command == L"preview") return kPreviewUsage;
    return std::wstring(kLintUsage) + kPreviewUsage + kCommonUsage;
}

bool ParseCommandLine(const std::vector<std::wstring>& arguments, CommandLine& line,
                      std::wstring& error) {
    if (arguments.empty()) {
        error = L"no command";
        return false;
    }
    const std::wstring& first = arguments[0];
    if (IsHelp(first) || first == L"help") {
        line.request = Request::Help;
        if (first == L"help" && arguments.size() > 1) {
            if (!IsCommand(arguments[1])) {
                error = L"no command " + arguments[1];
                return false;
            }
            line.command = arguments[1];
        }
        return true;
    }
    if (first == L"--version") {
        line.request = Request::Version;
        return true;
    }
    if (!IsCommand(first)) {
        error = L"unknown command " + first;
        return false;
    }
    line.command = first;
    // A request for help wins over whatever else the line holds, so that
    // "preview -h" never takes -h for a package.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (IsHelp(arguments[i])) {
            line.request = Request::Help;
            return true;
        }
    }
    return ParseOptions(arguments, line, error);
}

}  // namespace morvane::tool
