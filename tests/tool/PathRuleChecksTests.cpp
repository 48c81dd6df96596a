// Lint's checks of path rules, and of text rules that put properties into XML
// or JSON files: each row gives exactly its own findings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actiondata/ActionDataSchema.h"
#include "lint/Finding.h"
#include "lint/LintRules.h"

namespace morvane::tool {
namespace {

// A table of single rules goes through CheckRules, one package per row, and the codes that come
// back must equal the row's list. CodesOf builds the facts of a package with one set and one rule,
// gives that rule both as written and as formatted, and returns the codes of its findings. Because
// the whole list is compared, a row with an empty list also shows that no other check objects to
// the rule.
constexpr std::int32_t kXml = RuleOption::XmlPath;
constexpr std::int32_t kJson = RuleOption::JsonPath;

// Codes come back sorted but with duplicates kept, so a check that reports the same rule twice
// fails its row.
std::vector<std::wstring> CodesOf(const std::wstring& fileName, const std::wstring& find,
                                  const std::wstring& replace, std::int32_t options) {
    PackageFacts p;
    p.sets.push_back({L"Web", L"Core", fileName, L"", L"INSTALLDIR", 1});
    p.propertyValues = {{L"COMPANY", L"A & B"}};
    // The rows as an author writes them: a bracket meant as itself escaped,
    // [COMPANY] a property; the formatted texts as the installer gives them.
    const auto written = [](const std::wstring& text) {
        // A text with [COMPANY] goes through whole, so a row must not mix the property with
        // brackets meant as themselves: those would stay unescaped.
        if (text.find(L"[COMPANY]") != std::wstring::npos) return text;
        std::wstring out;
        for (const wchar_t c : text) {
            // Each bracket is escaped on its own: [1] is written as [\[]1[\]], which formats back
            // to [1].
            out += c == L'[' ? L"[\\[]" : c == L']' ? L"[\\]]" : std::wstring(1, c);
        }
        return out;
    };
    std::wstring formatted = replace;
    const std::size_t at = formatted.find(L"[COMPANY]");
    if (at != std::wstring::npos) formatted.replace(at, 9, L"A & B");
    // The find text stands unchanged as its own formatted text, so a row may use [COMPANY] in
    // replace but not in find.
    p.rules.push_back({L"Web", 1, written(find), written(replace), find, formatted, options, L""});
    std::vector<std::wstring> codes;
    for (const Finding& f : CheckRules(p)) codes.push_back(f.kind.code);
    std::sort(codes.begin(), codes.end());
    return codes;
}

TEST(PathRuleChecks, EachRowGivesItsOwnFindings) {
    // The last five rows vary one thing at a time around M331: the file name, the escaping option,
    // the property and the kind of file. The capitals of appsettings.JSON show that the
    // extension's case does not matter.
    const struct {
        const char* name;
        std::wstring fileName, find, replace;
        std::int32_t options;
        std::vector<std::wstring> codes;
    } cases[] = {
        {"good XML path rule", L"web.config", L"//add[@key='Port']/@value", L"8080", kXml, {}},
        {"good JSON rule, text and create",
         L"appsettings.json",
         L"/Urls/-",
         L"[1]",
         kJson | RuleOption::JsonText | RuleOption::CreatePath,
         {}},
        {"a path rule's value is never taken as a replacement's groups",
         L"web.config",
         L"/a/@b",
         L"$1",
         kXml,
         {}},
        {"prefixed name", L"web.config", L"/p:a", L"v", kXml, {L"M232"}},
        {"pointer without a slash", L"a.json", L"Kestrel", L"v", kJson, {L"M232"}},
        {"both path kinds", L"web.config", L"/a", L"v", kXml | kJson, {L"M233"}},
        {"create and delete",
         L"web.config",
         L"/a/@b",
         L"",
         kXml | RuleOption::CreatePath | RuleOption::DeletePath,
         {L"M233"}},
        {"JSON text that is none",
         L"a.json",
         L"/a",
         L"80 80",
         kJson | RuleOption::JsonText,
         {L"M234"}},
        {"regex bit on a path rule",
         L"web.config",
         L"/a/@b",
         L"v",
         kXml | RuleOption::RegularExpression,
         {L"M330"}},
        {"create without a path bit", L"web.config", L"x", L"y", RuleOption::CreatePath, {L"M330"}},
        {"property into a config unescaped", L"*.config", L"@NAME@", L"[COMPANY]", 0, {L"M331"}},
        {"property into JSON unescaped",
         L"appsettings.JSON",
         L"@NAME@",
         L"[COMPANY]",
         0,
         {L"M331"}},
        {"escaped", L"*.config", L"@NAME@", L"[COMPANY]", RuleOption::EscapeXml, {}},
        {"no property", L"*.config", L"@NAME@", L"literal", 0, {}},
        {"not a markup file", L"app.ini", L"@NAME@", L"[COMPANY]", 0, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CodesOf(c.fileName, c.find, c.replace, c.options), c.codes) << "case: " << c.name;
    }
}

}  // namespace
}  // namespace morvane::tool
