/*
 * Checks the option bits and patterns of replace rules that address XML or JSON by path, and looks
 * for misplaced path bits and unescaped values in other rules. IsPathRuleRow divides the rows
 * between the two checks: CheckPathRule relies on its caller having asked it, while
 * CheckPathBitsOfOtherRules asks it itself. Both append to the caller's vector through Add, so one
 * rule can yield several findings. Patterns are parsed in their formatted form, but the search for
 * property references needs the pattern as written.
 */
#include "lint/PathRuleChecks.h"

#include "actiondata/ActionDataSchema.h"
#include "lint/FindingKinds.h"
#include "lint/FormatReferences.h"
#include "model/RuleKind.h"
#include "structured/JsonEdit.h"
#include "structured/JsonPointer.h"
#include "structured/StructuredFailure.h"
#include "structured/XmlPath.h"

#include <cwctype>
#include <string>

namespace morvane::tool {

namespace {

constexpr std::int32_t kPathActionBits =
    RuleOption::JsonText | RuleOption::CreatePath | RuleOption::DeletePath;
// JsonText is not among these because it has a meaning on a JSON path; CheckPathRule tests it
// separately for XML.
constexpr std::int32_t kNoEffectOnPathRules = RuleOption::RegularExpression |
                                              RuleOption::MatchCase | RuleOption::WholeWord |
                                              RuleOption::EscapeXml | RuleOption::EscapeJson;

// The row key is the set and the order joined by a comma, so order 3 of set Web gives "Web,3".
std::wstring KeyOf(const RuleFacts& rule) { return rule.set + L"," + std::to_wstring(rule.order); }

void Add(std::vector<Finding>& out, const RuleFacts& rule, FindingKind kind, std::wstring text) {
    out.push_back({kind, kRuleTable, KeyOf(rule), std::move(text)});
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// The size test must come first: the sizes are unsigned, so the subtraction would wrap around for
// a text shorter than the ending.
bool EndsWith(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Whether a set's FileName names XML or JSON files by their extension.
bool NamesMarkupFiles(const std::wstring& fileName) {
    // FileName may be a mask, and only its ending counts: "*.Config" is recognised, "*.*" is not.
    const std::wstring name = Lower(fileName);
    for (const wchar_t* extension : {L".xml", L".config", L".json"}) {
        if (EndsWith(name, extension)) return true;
    }
    return false;
}

// The reference [~] is passed over because it stands for a null character in the installer's
// formatting, not for a value that might need escaping.
bool FormatsAValue(const std::wstring& pattern) {
    for (const FormatReference& reference : FindFormatReferences(pattern)) {
        if (reference.kind == ReferenceKind::Property || reference.kind == ReferenceKind::Special) {
            if (reference.name != L"~") return true;
        }
    }
    return false;
}

}  // namespace

bool IsPathRuleRow(const RuleFacts& rule) {
    // The kind is tested as well as the bits, so a content rule carrying path bits is not taken
    // for a path rule.
    return RuleKindOf(rule.options) == RuleKind::Replace && (rule.options & kPathRuleBits) != 0;
}

// Expects a row that IsPathRuleRow accepts: without XmlPath, the pattern is parsed as a JSON
// Pointer.
void CheckPathRule(const RuleFacts& rule, std::vector<Finding>& out) {
    const bool xml = (rule.options & RuleOption::XmlPath) != 0;
    const bool json = (rule.options & RuleOption::JsonPath) != 0;
    if (xml && json) {
        Add(out, rule, Findings::PathBitsClash,
            L"Options has both XmlPath (512) and JsonPath (1024): each file of the set fails "
            L"with 4159; keep the one for the set's files");
        // With both bits set there is no telling which syntax the path should follow, so the
        // remaining checks are skipped.
        return;
    }
    // This clash leaves the path's syntax clear, so checking goes on and can report more about the
    // same rule.
    if ((rule.options & RuleOption::CreatePath) != 0 &&
        (rule.options & RuleOption::DeletePath) != 0) {
        Add(out, rule, Findings::PathBitsClash,
            L"Options has both CreatePath (4096) and DeletePath (8192): each file of the set "
            L"fails with 4159");
    }
    if ((rule.options & kNoEffectOnPathRules) != 0 ||
        (xml && (rule.options & RuleOption::JsonText) != 0)) {
        Add(out, rule, Findings::PathBitsWithoutEffect,
            L"Options has bits that mean nothing to this path rule (RegularExpression, "
            L"MatchCase, WholeWord, EscapeXml, EscapeJson; JsonText on an XML path): the "
            L"path rule escapes its value itself");
    }
    // Tested before parsing because an empty string is a valid JSON Pointer by the standard,
    // naming the whole document.
    if (rule.formattedFind.empty()) {
        Add(out, rule, Findings::PathDoesNotParse,
            L"FindPattern is empty after the installer's formatting: the installation refuses "
            L"the rule and each file of the set fails with 4159");
        return;
    }
    // The parsed path is discarded; only the exception matters. The failure's offset counts from
    // zero, so offset 0 is reported as character 1.
    try {
        if (xml) {
            ParseXmlPath(rule.formattedFind);
        } else {
            ParseJsonPointer(rule.formattedFind);
        }
    } catch (const StructuredFailure& failure) {
        Add(out, rule, Findings::PathDoesNotParse,
            std::wstring(L"FindPattern \"") + rule.formattedFind + L"\" is not " +
                (xml ? L"an XML path" : L"a JSON Pointer") + L" the rules accept (at character " +
                std::to_wstring(failure.offset + 1) + L": " + failure.reason +
                L"): each file of the set fails with 4159");
        return;
    }
    // Reached only when the path parses. With JsonText, a formatted value of abc is reported while
    // "abc" in quotes passes; a rule with DeletePath is exempt.
    if (json && (rule.options & RuleOption::JsonText) != 0 &&
        (rule.options & RuleOption::DeletePath) == 0 && !IsJsonText(rule.formattedReplace)) {
        Add(out, rule, Findings::JsonTextInvalid,
            L"Options has JsonText (2048), but ReplacePattern is not one JSON value after the "
            L"installer's formatting: each file of the set fails with 4159; write a number, "
            L"true, false, null, a quoted string, an array or an object, or clear JsonText");
    }
}

void CheckPathBitsOfOtherRules(const PackageFacts& package, const RuleFacts& rule,
                               std::vector<Finding>& out) {
    if (IsPathRuleRow(rule)) return;
    // A replace rule that gets this far has no bit of kPathRuleBits, so only kPathActionBits can
    // match for it. There is no return afterwards, as the escaping check below is independent.
    if ((rule.options & (kPathRuleBits | kPathActionBits)) != 0) {
        Add(out, rule, Findings::PathBitsWithoutEffect,
            RuleKindOf(rule.options) == RuleKind::Content
                ? L"Options has path-rule bits (512 to 8192) on a content rule (32 or 64), where "
                  L"they have no effect"
                : L"Options has JsonText, CreatePath or DeletePath without XmlPath (512) or "
                  L"JsonPath (1024): they have no effect on a text rule");
    }
    if (RuleKindOf(rule.options) != RuleKind::Replace) return;
    if ((rule.options & (RuleOption::EscapeXml | RuleOption::EscapeJson)) != 0) return;
    // Looks at the pattern as written, since formatting has already put values in place of the
    // references in formattedReplace.
    if (!FormatsAValue(rule.replacePattern)) return;
    for (const SetFacts& set : package.sets) {
        // Finds the rule's own set by key; the return below ends the search after one finding, and
        // a rule whose set is not listed gets none.
        if (set.key != rule.set || !NamesMarkupFiles(set.fileName)) continue;
        Add(out, rule, Findings::UnescapedValueIntoMarkup,
            L"ReplacePattern formats a property into " + set.fileName +
                L" without EscapeXml (16384) or EscapeJson (32768): a value holding '&', '<' or "
                L"a quote makes the file invalid; set the bit for the file's kind, or use a path "
                L"rule (XmlPath 512, JsonPath 1024), which escapes its value");
        return;
    }
}

}  // namespace morvane::tool
