// Path rules among a set's other rules: run in Order on the same text, with
// FirstOnly and their matches counted as replace rules', and a document the
// rule cannot edit failing the file with where and why.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "errors/Exception.h"
#include "errors/MessageNumbers.h"
#include "model/FileSet.h"
#include "model/ReplaceRule.h"
#include "update/ApplyRule.h"
#include "update/RuleEffects.h"
#include "update/StreamedRules.h"

namespace morvane {
namespace {

// These are option bits, joined with | to others such as FirstOnly or CreatePath. Setting both on
// one rule fails with RuleFailed, as the "both path kinds" case below checks.
constexpr std::int32_t kXml = RuleOption::XmlPath;
constexpr std::int32_t kJson = RuleOption::JsonPath;

// The set holds raw pointers into `owned`, so both live and die together here. Each rule sits on
// the heap behind its own unique_ptr, so references returned by Add stay valid when the vector
// grows.
struct Rules {
    std::vector<std::unique_ptr<ReplaceRule>> owned;
    FileSet set;

    // The order argument is separate from the position in the set, so a test can add rules in
    // another sequence than they run. The set's Key matches the rule's own set name, L"Web", which
    // the failure arguments below repeat.
    const ReplaceRule& Add(std::int32_t options, std::int32_t order, const wchar_t* find,
                           const wchar_t* replace) {
        owned.push_back(std::make_unique<ReplaceRule>(L"Web", options, order, find, replace));
        set.Key = L"Web";
        set.Rules.push_back(owned.back().get());
        return *owned.back();
    }
};

TEST(PathRule, RunsInOrderWithTextRulesAndCountsItsMatches) {
    Rules rules;
    // Order 1 changes the text the path rule of Order 2 then reads; Order 3
    // sees the path rule's value.
    rules.Add(0, 3, L"8080", L"9090");
    // Once Order 1 has turned key="P" into key="Port", this path selects both elements. It sets
    // "1" and "2" to 8080, and Order 3 then makes each 9090.
    const ReplaceRule& path = rules.Add(kXml, 2, L"//add[@key='Port']/@value", L"8080");
    // Added last but run first: in the sequence of adding, the path rule would find only one Port.
    rules.Add(0, 1, L"key=\"P\"", L"key=\"Port\"");
    FileEntry entry;
    entry.Path = L"C:\\app\\web.config";
    std::wstring text = L"<c><add key=\"P\" value=\"1\"/><add key=\"Port\" value=\"2\"/></c>";
    RuleEffects effects;
    ApplyRules(rules.set, entry, true, text, &effects);
    EXPECT_EQ(text, L"<c><add key=\"Port\" value=\"9090\"/><add key=\"Port\" value=\"9090\"/></c>");
    ASSERT_EQ(effects.matches.size(), 3u);
    EXPECT_EQ(effects.matches[1].rule, &path);
    // Without the rename by Order 1 the count would be 1.
    EXPECT_EQ(effects.matches[1].matches, 2u);

    // FirstOnly: the first match alone.
    Rules first;
    first.Add(kXml | RuleOption::FirstOnly, 1, L"//add/@value", L"x");
    text = L"<c><add value=\"1\"/><add value=\"2\"/></c>";
    ApplyRules(first.set, entry, true, text);
    EXPECT_EQ(text, L"<c><add value=\"x\"/><add value=\"2\"/></c>");
}

TEST(PathRule, JsonRulesSetCreateAndDelete) {
    // Every case starts from {"a": 1, "b": [1]}. A plain value becomes a JSON string, so x"y is
    // quoted and its inner quote escaped, while JsonText puts false in bare. In a JSON Pointer "-"
    // means the place after the last element, so 2 lands behind 1. Deleting a takes its comma
    // along.
    const struct {
        const char* name;
        std::int32_t options;
        const wchar_t* pointer;
        const wchar_t* value;
        const wchar_t* after;
    } cases[] = {
        {"string", kJson, L"/a", L"x\"y", L"{\"a\": \"x\\\"y\", \"b\": [1]}"},
        {"JSON text", kJson | RuleOption::JsonText, L"/a", L"false", L"{\"a\": false, \"b\": [1]}"},
        {"created", kJson | RuleOption::CreatePath | RuleOption::JsonText, L"/b/-", L"2",
         L"{\"a\": 1, \"b\": [1, 2]}"},
        {"deleted", kJson | RuleOption::DeletePath, L"/a", L"", L"{\"b\": [1]}"},
    };
    for (const auto& c : cases) {
        Rules rules;
        rules.Add(c.options, 1, c.pointer, c.value);
        FileEntry entry;
        std::wstring text = L"{\"a\": 1, \"b\": [1]}";
        ApplyRules(rules.set, entry, true, text);
        // The comparison is of the exact text, so spacing outside the edited value has to survive
        // as well.
        EXPECT_EQ(text, c.after) << "case: " << c.name;
    }
}

TEST(PathRule, FailsTheFileNamingWhereAndWhy) {
    const struct {
        const char* name;
        std::int32_t options;
        const wchar_t* find;
        const wchar_t* replace;
        const wchar_t* text;
        std::int32_t number;
        // Set, Order, line and column, both counted from 1. In the first case the bare & follows
        // two spaces and <c> on the second line, giving 2 and 6; in {"a": 1,} the closing brace is
        // character 9. An empty list means the failure carries the file alone.
        std::vector<std::wstring> arguments;  // after the file
    } cases[] = {
        {"not well-formed",
         kXml,
         L"/a/@b",
         L"v",
         L"<a b='1'>\n  <c>&</c></a>",
         MessageNumber::NotWellFormed,
         {L"Web", L"7", L"2", L"6"}},
        {"entity declared",
         kXml,
         L"/a/@b",
         L"v",
         L"<!DOCTYPE a [<!ENTITY e 'x'>]><a b='&e;'/>",
         MessageNumber::DeclaresEntities,
         {L"Web", L"7", L"1", L"14"}},
        {"not JSON",
         kJson,
         L"/a",
         L"v",
         L"{\"a\": 1,}",
         MessageNumber::NotWellFormed,
         {L"Web", L"7", L"1", L"9"}},
        {"element holding elements",
         kXml,
         L"/a",
         L"v",
         L"<a><b/></a>",
         MessageNumber::PathCannotEdit,
         {L"Web", L"7", L"1", L"1"}},
        {"path outside the language",
         kXml,
         L"/a/text()",
         L"v",
         L"<a/>",
         MessageNumber::RuleFailed,
         {}},
        {"JSON text that is none",
         kJson | RuleOption::JsonText,
         L"/a",
         L"{",
         L"{\"a\": 1}",
         MessageNumber::RuleFailed,
         {}},
        {"both path kinds", kXml | kJson, L"/a", L"v", L"<a/>", MessageNumber::RuleFailed, {}},
        {"create and delete",
         kXml | RuleOption::CreatePath | RuleOption::DeletePath,
         L"/a/@b",
         L"v",
         L"<a/>",
         MessageNumber::RuleFailed,
         {}},
        {"empty path", kJson, L"", L"v", L"{}", MessageNumber::RuleFailed, {}},
    };
    for (const auto& c : cases) {
        Rules rules;
        const ReplaceRule& rule = rules.Add(c.options, 7, c.find, c.replace);
        FileEntry entry;
        entry.Path = L"C:\\app\\web.config";
        std::wstring text = c.text;
        RuleEffects effects;
        try {
            ApplyRules(rules.set, entry, true, text, &effects);
            // Non-fatal, so the checks after the try still run for this case and the later cases
            // follow.
            ADD_FAILURE() << "applied, case: " << c.name;
        } catch (const Exception& e) {
            EXPECT_EQ(e.ErrorNumber, c.number) << "case: " << c.name;
            std::vector<std::wstring> arguments = ArgumentTexts(e.Arguments);
            // Fatal, because the next line reads element 0.
            ASSERT_FALSE(arguments.empty()) << "case: " << c.name;
            EXPECT_EQ(arguments[0], entry.Path) << "case: " << c.name;
            arguments.erase(arguments.begin());
            if (!arguments.empty()) {
                // Set, Order, line, column and reason.
                ASSERT_EQ(arguments.size(), 5u) << "case: " << c.name;
                arguments.pop_back();  // the reason, in words
            }
            EXPECT_EQ(arguments, c.arguments) << "case: " << c.name;
        }
        // A failing rule must leave the caller's text as it was.
        EXPECT_EQ(text, c.text) << "case: " << c.name;
        // The effects name the failing rule even though ApplyRules left by an exception.
        EXPECT_EQ(effects.failed, &rule) << "case: " << c.name;
        // Direct Apply, which never raises, answers false (a refused rule
        // is the pass's to refuse).
        std::wstring again = c.text;
        if (!rule.Refused()) {
            EXPECT_FALSE(rule.Apply(again)) << "case: " << c.name;
        }
    }
}

TEST(PathRule, IsNeverStreamedAsPlainText) {
    // Both rules share the same find text and differ only in the XmlPath bit, so that bit alone
    // decides the answer.
    const ReplaceRule path(L"S", kXml, 1, L"/a/@b", L"v");
    const ReplaceRule plain(L"S", 0, 1, L"/a/@b", L"v");
    EXPECT_EQ(AsStreamableRule(path), nullptr);
    // The result points at the very rule passed in, not at a copy.
    EXPECT_EQ(AsStreamableRule(plain), &plain);
}

}  // namespace
}  // namespace morvane
