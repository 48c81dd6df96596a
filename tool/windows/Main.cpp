// morvane.exe: checks a package's Morvane tables and actions (lint) and shows
// what its installation would do to the files (preview), with the engine that
// the installation itself runs.
#include <string>
#include <vector>

#include "windows/CommandLine.h"
#include "windows/Console.h"
#include "windows/LintCommand.h"
#include "windows/PreviewCommand.h"

int wmain(int argc, wchar_t** argv) {
    using namespace morvane::tool;
    const std::vector<std::wstring> arguments(argv + 1, argv + argc);
    CommandLine line;
    std::wstring error;
    if (!ParseCommandLine(arguments, line, error)) {
        ErrorLine(L"morvane: " + error);
        ErrorLine(kUsage);
        return 2;
    }
    try {
        return line.command == L"lint" ? RunLint(line) : RunPreview(line);
    } catch (const std::exception&) {
        ErrorLine(L"morvane: out of memory");
        return 2;
    }
}
