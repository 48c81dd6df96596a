// Lint's checks of path rules (Options XmlPath or JsonPath) and of text rules
// that put properties into XML or JSON files.
#pragma once

#include <vector>

#include "lint/Finding.h"
#include "lint/PackageFacts.h"

namespace morvane::tool {

// Whether the row is a path rule, which CheckPathRule checks in place of the
// replace rule's pattern checks.
bool IsPathRuleRow(const RuleFacts& rule);

// A path rule's bits, its path's syntax (the engine's own parser) and, with
// JsonText, its value: M232, M233, M234 and M330.
void CheckPathRule(const RuleFacts& rule, std::vector<Finding>& out);

// The bits of a path rule on a row that is no path rule (M330), and a text
// rule that formats a property into a .xml, .config or .json file without
// EscapeXml or EscapeJson (M331).
void CheckPathBitsOfOtherRules(const PackageFacts& package, const RuleFacts& rule,
                               std::vector<Finding>& out);

}  // namespace morvane::tool
