#include "windows/LintCommand.h"

#include "lint/FindingKinds.h"
#include "lint/LintRules.h"
#include "lint/SetOrder.h"
#include "windows/Console.h"
#include "windows/PackageReader.h"
#include "windows/PackageRun.h"
#include "windows/PackageSession.h"
#include "windows/ScratchFolder.h"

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
    PackageFacts facts = ReadPackageFacts(session.Handle());
    // What the rules do to the package's own files; without them (a cabinet
    // that cannot be read) lint checks the rest.
    std::wstring unread;
    facts.packageRuns = RunOverPackageFiles(session.Handle(), FullPathOr(line.package), unread);
    std::vector<Finding> all = CheckPackage(facts);
    if (!unread.empty()) {
        all.push_back({Findings::PackageFilesUnread, L"", L"",
                       L"the package's own files cannot be read (" + unread +
                           L"), so what the rules do to them was not checked"});
    }
    const std::vector<Finding> findings = WithoutIgnored(std::move(all), line.ignored);
    bool failed = false;
    for (const Finding& finding : findings) {
        console.Line(FormatFinding(line.package, finding, line.warningsAreErrors));
        failed = failed || CountsAsError(finding, line.warningsAreErrors);
    }
    for (const std::wstring& order : SetRunOrderLines(facts)) {
        console.Line(line.package + L": " + order);
    }
    console.Line(FormatSummary(line.package, findings, line.warningsAreErrors));
    return failed ? 1 : 0;
}

}  // namespace morvane::tool
