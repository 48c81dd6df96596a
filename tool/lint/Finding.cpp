#include "lint/Finding.h"

#include <algorithm>

namespace morvane::tool {
namespace {

const wchar_t* SeverityText(Severity severity) {
    switch (severity) {
        case Severity::Error:
            return L"error";
        case Severity::Warning:
            return L"warning";
        case Severity::Note:
            return L"note";
    }
    return L"note";
}

Severity PrintedSeverity(const Finding& finding, bool warningsAreErrors) {
    if (warningsAreErrors && finding.kind.severity == Severity::Warning) return Severity::Error;
    return finding.kind.severity;
}

std::wstring Counted(std::size_t count, const wchar_t* one, const wchar_t* many) {
    return std::to_wstring(count) + L" " + (count == 1 ? one : many);
}

}  // namespace

std::wstring FormatFinding(const std::wstring& package, const Finding& finding,
                           bool warningsAreErrors) {
    std::wstring line = (finding.origin.empty() ? package : finding.origin) + L": ";
    if (!finding.table.empty()) line += finding.table + L"(" + finding.row + L"): ";
    line += SeverityText(PrintedSeverity(finding, warningsAreErrors));
    line += L" ";
    line += finding.kind.code;
    line += L": " + finding.text;
    return line;
}

bool CountsAsError(const Finding& finding, bool warningsAreErrors) {
    return PrintedSeverity(finding, warningsAreErrors) == Severity::Error;
}

std::vector<Finding> WithoutIgnored(std::vector<Finding> findings,
                                    const std::vector<std::wstring>& ignored) {
    const auto isIgnored = [&](const Finding& finding) {
        return std::find(ignored.begin(), ignored.end(), finding.kind.code) != ignored.end();
    };
    findings.erase(std::remove_if(findings.begin(), findings.end(), isIgnored), findings.end());
    return findings;
}

std::wstring FormatSummary(const std::wstring& package, const std::vector<Finding>& findings,
                           bool warningsAreErrors) {
    std::size_t errors = 0, warnings = 0, notes = 0;
    for (const Finding& finding : findings) {
        switch (PrintedSeverity(finding, warningsAreErrors)) {
            case Severity::Error:
                ++errors;
                break;
            case Severity::Warning:
                ++warnings;
                break;
            case Severity::Note:
                ++notes;
                break;
        }
    }
    return package + L": " + Counted(errors, L"error", L"errors") + L", " +
           Counted(warnings, L"warning", L"warnings") + L", " + Counted(notes, L"note", L"notes");
}

}  // namespace morvane::tool
