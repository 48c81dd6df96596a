#include "windows/LintCommand.h"

#include "lint/FindingKinds.h"
#include "lint/LintRules.h"
#include "windows/Console.h"
#include "windows/PackageReader.h"
#include "windows/PackageSession.h"

namespace morvane::tool {

int RunLint(const CommandLine& line) {
    PackageSession session;
    std::wstring error;
    if (!session.Open(line.package, line.properties, error)) {
        const SecretMask none;
        Console(none).Line(FormatFinding(
            line.package,
            {Findings::PackageUnreadable, L"", L"", L"the package cannot be read: " + error},
            false));
        return 2;
    }
    const SecretMask mask = HiddenPropertyMask(session.Handle());
    const Console console(mask);
    const std::vector<Finding> findings =
        WithoutIgnored(CheckPackage(ReadPackageFacts(session.Handle())), line.ignored);
    bool failed = false;
    for (const Finding& finding : findings) {
        console.Line(FormatFinding(line.package, finding, line.warningsAreErrors));
        failed = failed || CountsAsError(finding, line.warningsAreErrors);
    }
    console.Line(FormatSummary(line.package, findings, line.warningsAreErrors));
    return failed ? 1 : 0;
}

}  // namespace morvane::tool
