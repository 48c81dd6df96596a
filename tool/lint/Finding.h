// One finding of lint: a stable code, a severity, the table row it is about
// and a text, printed one a line in the form compilers use so that build logs
// and editors pick it up.
#pragma once

#include <string>
#include <vector>

namespace morvane::tool {

enum class Severity { Error, Warning, Note };

// A kind of finding: its code ("M201") and severity never change between
// releases, so that build scripts can rely on them.
struct FindingKind {
    const wchar_t* code;
    Severity severity;
};

struct Finding {
    FindingKind kind;
    // The table and the row's primary key ("Configs,2"); both empty for a
    // finding about the package as a whole.
    std::wstring table;
    std::wstring row;
    std::wstring text;
    // Where the author wrote the row ("rules.rows:12"), when the package
    // carries it; empty otherwise.
    std::wstring origin{};
};

// "Product.msi: QX_Morvane(Configs,2): error M201: text", or without the row
// part when the finding has no table; a finding with an origin begins with
// it in place of the package ("rules.rows:12: QX_Morvane(Configs,2): ..."),
// as compilers name a source line. With `warningsAreErrors` a warning is
// printed as an error.
std::wstring FormatFinding(const std::wstring& package, const Finding& finding,
                           bool warningsAreErrors);

// Whether the finding makes lint fail: an error, or with `warningsAreErrors`
// a warning too.
bool CountsAsError(const Finding& finding, bool warningsAreErrors);

// The findings whose code is none of `ignored` (--ignore), in their order.
std::vector<Finding> WithoutIgnored(std::vector<Finding> findings,
                                    const std::vector<std::wstring>& ignored);

// The closing line: "Product.msi: 1 error, 2 warnings, 0 notes".
std::wstring FormatSummary(const std::wstring& package, const std::vector<Finding>& findings,
                           bool warningsAreErrors);

}  // namespace morvane::tool
