// morvane.exe: checks a package's Morvane tables and actions (lint) and shows
// what its installation would do to the files (preview), with the engine that
// the installation itself runs.
#include <string>
#include <vector>

#include "MorvaneVersion.h"
#include "cli/CommandLine.h"
#include "windows/Console.h"
#include "windows/LintCommand.h"
#include "windows/PreviewCommand.h"

namespace {

// The usage or the version, asked for: on standard output, exit 0.
int Answer(const morvane::tool::CommandLine& line) {
    using namespace morvane::tool;
    const SecretMask none;
    const Console out(none);
    if (line.request == Request::Version) {
        const std::string version = MORVANE_VERSION_TEXT;
        // The tool and the DLL are built from one tree with one version.
        out.Line(L"morvane " + std::wstring(version.begin(), version.end()));
    } else {
        out.Write(UsageText(line.command));
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    using namespace morvane::tool;
    const std::vector<std::wstring> arguments(argv + 1, argv + argc);
    CommandLine line;
    std::wstring error;
    if (!ParseCommandLine(arguments, line, error)) {
        ErrorLine(L"morvane: " + error);
        std::wstring usage = UsageText(line.command);
        if (!usage.empty() && usage.back() == L'\n') usage.pop_back();
        ErrorLine(usage);
        return 2;
    }
    try {
        if (line.request != Request::Run) return Answer(line);
        return line.command == L"lint" ? RunLint(line) : RunPreview(line);
    } catch (const std::exception&) {
        ErrorLine(L"morvane: out of memory");
        return 2;
    }
}
