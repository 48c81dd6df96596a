#include "lint/LintRules.h"

#include <algorithm>
#include <cwctype>
#include <optional>
#include <set>

#include "actiondata/ActionDataFormat.h"
#include "actiondata/ActionDataSchema.h"
#include "errors/MessageNumbers.h"
#include "filesystem/PathUtils.h"
#include "matcher/PatternCheck.h"
#include "matcher/ReplaceFormat.h"
#include "lint/FindingKinds.h"
#include "lint/FormatReferences.h"
#include "lint/NearestName.h"
#include "lint/PathRuleChecks.h"
#include "lint/GiveBackChecks.h"
#include "lint/SizeChecks.h"
#include "lint/SetOrder.h"
#include "model/FieldNumber.h"
#include "model/FileSet.h"
#include "model/ReplaceRule.h"
#include "model/RuleKind.h"
#include "model/UpdateRule.h"

namespace morvane::tool {
namespace {

bool SameTextLetterCaseAside(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](wchar_t x, wchar_t y) { return std::towupper(x) == std::towupper(y); });
}

constexpr std::int32_t kKnownSetBits = SetOption::ApplyOnInstall | SetOption::ApplyOnUninstall |
                                       SetOption::Recursive | SetOption::KeepBackup |
                                       SetOption::StopOnError | SetOption::GiveBackOnUninstall;
constexpr std::int32_t kReplaceBits = RuleOption::RegularExpression | RuleOption::MatchCase |
                                      RuleOption::WholeWord | RuleOption::FirstOnly |
                                      RuleOption::MustMatch;
constexpr std::int32_t kKnownRuleBits =
    kReplaceBits | kContentRuleBits | RuleOption::ReplaceContent | kPathRuleBits |
    RuleOption::JsonText | RuleOption::CreatePath | RuleOption::DeletePath | RuleOption::EscapeXml |
    RuleOption::EscapeJson;
// The flag of a custom action's type that keeps its data out of the log.
constexpr std::int32_t kHideTarget = 0x2000;

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// Option bits as the docs write them: "32 (CreateIfMissing) + 512".
std::wstring Bits(std::int32_t bits) {
    static const std::pair<std::int32_t, const wchar_t*> kRuleNames[] = {
        {RuleOption::RegularExpression, L"RegularExpression"},
        {RuleOption::MatchCase, L"MatchCase"},
        {RuleOption::WholeWord, L"WholeWord"},
        {RuleOption::FirstOnly, L"FirstOnly"},
        {RuleOption::CreateIfMissing, L"CreateIfMissing"},
        {RuleOption::AppendText, L"AppendText"},
        {RuleOption::ReplaceContent, L"ReplaceContent"},
        {RuleOption::MustMatch, L"MustMatch"},
        {RuleOption::XmlPath, L"XmlPath"},
        {RuleOption::JsonPath, L"JsonPath"},
        {RuleOption::JsonText, L"JsonText"},
        {RuleOption::CreatePath, L"CreatePath"},
        {RuleOption::DeletePath, L"DeletePath"},
        {RuleOption::EscapeXml, L"EscapeXml"},
        {RuleOption::EscapeJson, L"EscapeJson"}};
    std::wstring text;
    const auto value = static_cast<std::uint32_t>(bits);
    for (int shift = 0; shift < 32; ++shift) {
        const std::uint32_t bit = std::uint32_t{1} << shift;
        if ((value & bit) == 0) continue;
        if (!text.empty()) text += L" + ";
        text += std::to_wstring(bit);
        for (const auto& [known, name] : kRuleNames) {
            if (static_cast<std::uint32_t>(known) == bit) text += std::wstring(L" (") + name + L")";
        }
    }
    return text;
}

std::wstring RuleKey(const RuleFacts& rule) {
    return rule.set + L"," + std::to_wstring(rule.order);
}

std::wstring Joined(const std::vector<std::wstring>& items) {
    std::wstring text;
    for (const std::wstring& item : items) text += (text.empty() ? L"" : L", ") + item;
    return text;
}

bool IsContentRule(const RuleFacts& rule) { return RuleKindOf(rule.options) == RuleKind::Content; }

const SetFacts* FindSet(const PackageFacts& package, const std::wstring& key) {
    for (const SetFacts& set : package.sets) {
        if (set.key == key) return &set;
    }
    return nullptr;
}

// As the engine decides it, over the set's rules in Order.
bool CreatesItsFile(const PackageFacts& package, const SetFacts& set) {
    std::vector<std::int32_t> options;
    for (const RuleFacts& rule : package.rules) {
        if (rule.set == set.key) options.push_back(rule.options);
    }
    return CreatesMissingFile(options);
}

// An Error number or an option bit as a finding's text names it.
std::wstring Number(std::int32_t number) { return std::to_wstring(number); }

// One bit with its name, as the docs write it: "32 (CreateIfMissing)".
std::wstring Bit(std::int32_t bit, const wchar_t* name) {
    return std::to_wstring(bit) + L" (" + name + L")";
}

// Whether the installation makes the folder `directory` of the Directory
// table: a component or a CreateFolder row in it or below it. A folder
// right below the root (TARGETDIR, the system folders) is there anyway.
bool FolderIsMade(const PackageFacts& package, const std::wstring& directory) {
    const auto parentOf = [&](const std::wstring& entry) {
        const auto found = package.directoryParents.find(entry);
        return found == package.directoryParents.end() ? std::wstring() : found->second;
    };
    const std::wstring parent = parentOf(directory);
    if (parent.empty() || parentOf(parent).empty()) return true;
    for (const std::wstring& made : package.madeFolders) {
        // Up from the made folder: a folder is made with every folder above it.
        std::wstring at = made;
        for (std::size_t depth = 0; !at.empty() && depth <= package.directoryParents.size();
             ++depth) {
            if (at == directory) return true;
            at = parentOf(at);
        }
    }
    return false;
}

bool HasValue(const PackageFacts& package, const std::wstring& name) {
    const auto found = package.propertyValues.find(name);
    return found != package.propertyValues.end() && !found->second.empty();
}

// --- file sets ------------------------------------------------------------------

void CheckSet(const PackageFacts& package, const SetFacts& set, std::vector<Finding>& out) {
    const auto add = [&](FindingKind kind, std::wstring text) {
        out.push_back({kind, kSetTable, set.key, std::move(text)});
    };
    for (const auto& [column, value] :
         {std::pair<const wchar_t*, const std::wstring*>{SetColumn::Key, &set.key},
          {SetColumn::Component, &set.component},
          {SetColumn::FileName, &set.fileName},
          {SetColumn::ExcludedFileName, &set.excludedFileName},
          {SetColumn::Directory, &set.directory}}) {
        if (CannotBeCarried(*value)) {
            add(Findings::ControlCharacter,
                std::wstring(column) +
                    L" holds a NUL, U+0001, U+0002 or U+0003, which the hand-off to the "
                    L"deferred actions cannot carry: the installation stops (" +
                    Number(MessageNumber::ControlCharacter) + L")");
        }
    }
    if (package.components.count(set.component) == 0) {
        add(Findings::UnknownComponent,
            L"Component " + Quoted(set.component) +
                L" is not in the Component table: the set never takes part");
    }
    if ((set.options & (SetOption::ApplyOnInstall | SetOption::ApplyOnUninstall)) == 0) {
        add(Findings::SetNeverRuns,
            L"Options has neither ApplyOnInstall (" + Number(SetOption::ApplyOnInstall) +
                L") nor ApplyOnUninstall (" + Number(SetOption::ApplyOnUninstall) +
                L"): the set never runs");
    }
    const std::int32_t ruleBits = set.options & (kContentRuleBits | RuleOption::ReplaceContent);
    if (ruleBits != 0) {
        add(Findings::RuleBitOnSet,
            L"Options has " + Bits(ruleBits) +
                L", a bit of a rule's Options (QX_Morvane), which means nothing to a set: put it "
                L"on the set's content rule" +
                (CreatesItsFile(package, set)
                     ? L""
                     : L" (no rule of the set has " + Number(RuleOption::CreateIfMissing) +
                           L" now)"));
    }
    if ((set.options & SetOption::ApplyOnUninstall) != 0) {
        for (const SetFacts& other : package.sets) {
            if (&other == &set || (other.options & SetOption::GiveBackOnUninstall) == 0) continue;
            // Directory names a folder by its identifier; file names
            // compare as the file system does, letter case aside.
            if (other.directory != set.directory ||
                !SameTextLetterCaseAside(other.fileName, set.fileName)) {
                continue;
            }
            add(Findings::UndoesAGivenBackFile,
                L"the set undoes by rules the file that the set " + Quoted(other.key) +
                    L" gives back (GiveBackOnUninstall, " + Number(SetOption::GiveBackOnUninstall) +
                    L"): the give-back runs first and these rules change the file again; drop "
                    L"this set");
        }
    }
    const std::int32_t unknownBits = set.options & ~kKnownSetBits & ~ruleBits;
    if (unknownBits != 0) {
        add(Findings::UnknownOptionBits,
            L"Options has bits that mean nothing to a set: " + Bits(unknownBits));
    }
    const bool hasRules = std::any_of(package.rules.begin(), package.rules.end(),
                                      [&](const RuleFacts& rule) { return rule.set == set.key; });
    if (!hasRules) add(Findings::SetWithoutRules, L"no rule of QX_Morvane belongs to the set");
    if (CreatesItsFile(package, set)) {
        std::wstring path = set.directory;
        AppendBackslash(path);
        path += set.fileName;
        if (set.fileName.empty() || !IsValidFileName(FileNameOf(NormalizePath(path)))) {
            add(Findings::CreatedFileNameInvalid,
                L"FileName " + Quoted(set.fileName) +
                    L" of a set that creates its file must be one file name, with no mask and "
                    L"none of <>:\"/|?*: the installation reports " +
                    Number(MessageNumber::InvalidFileName));
        }
        if (package.directories.count(set.directory) != 0 &&
            !FolderIsMade(package, set.directory)) {
            add(Findings::CreatedFileFolderMissing,
                L"Directory " + Quoted(set.directory) +
                    L" is made by no component and no CreateFolder row: unless it exists on "
                    L"the machine, the file cannot be created there (" +
                    Number(MessageNumber::FolderMissing) +
                    L"); give the folder a component or a CreateFolder row");
        }
    }
    if (HasValue(package, set.directory) &&
        !IsFullyQualifiedPath(package.propertyValues.at(set.directory))) {
        add(Findings::DirectoryNotAbsolute,
            L"Directory " + Quoted(set.directory) + L" is " +
                Quoted(package.propertyValues.at(set.directory)) +
                L" before the installation, not an absolute path: the set changes nothing and "
                L"the installation reports " +
                Number(MessageNumber::FolderNotAbsolute));
    }
    if (package.directories.count(set.directory) == 0 && !HasValue(package, set.directory) &&
        package.propertiesSetAtInstall.count(set.directory) == 0) {
        add(Findings::UnknownDirectory,
            L"Directory " + Quoted(set.directory) +
                L" is neither in the Directory table nor a property the package sets: unless "
                L"the command line sets it, the set has no folder");
    }
}

// --- rules ----------------------------------------------------------------------

// " (did you mean [DB_SERVER]?)" for the references in `unknown` ("[NAME]")
// whose name is near one the package knows (its Property table, its
// directories, what it sets at install); with several references each
// names the one it is for ("[DB_SERVER] for [DB_SERVR]").
std::wstring DidYouMean(const PackageFacts& package, const std::vector<std::wstring>& unknown) {
    std::set<std::wstring> known = package.propertyTableNames;
    known.insert(package.directories.begin(), package.directories.end());
    known.insert(package.propertiesSetAtInstall.begin(), package.propertiesSetAtInstall.end());
    std::vector<std::wstring> near;
    for (const std::wstring& reference : unknown) {
        const std::wstring nearest = NearestName(reference.substr(1, reference.size() - 2), known);
        if (nearest.empty()) continue;
        near.push_back(L"[" + nearest + L"]" + (unknown.size() == 1 ? L"" : L" for " + reference));
    }
    if (near.empty()) return {};
    return L" (did you mean " + Joined(near) + L"?)";
}

// What formatting does to one column: [...] groups that are no property
// reference, and properties that have no value before the installation.
void CheckFormatting(const PackageFacts& package, const RuleFacts& rule, const wchar_t* column,
                     const std::wstring& raw, const std::wstring& formatted,
                     std::vector<Finding>& out) {
    std::vector<std::wstring> odd;
    std::vector<std::wstring> unknown;
    std::vector<std::wstring> atInstall;
    for (const FormatReference& reference : FindFormatReferences(raw)) {
        switch (reference.kind) {
            case ReferenceKind::NotAReference:
            case ReferenceKind::RecordField:
                odd.push_back(reference.text);
                break;
            case ReferenceKind::Property:
                if (HasValue(package, reference.name)) break;
                if (package.propertiesSetAtInstall.count(reference.name) != 0) {
                    atInstall.push_back(reference.text);
                } else {
                    unknown.push_back(reference.text);
                }
                break;
            default:
                break;
        }
    }
    if (!odd.empty()) {
        out.push_back({Findings::FormattingChangesPattern, kRuleTable, RuleKey(rule),
                       std::wstring(column) + L" " + Quoted(raw) + L" becomes " +
                           Quoted(formatted) + L" after the installer's formatting: " +
                           Joined(odd) +
                           L" is no property reference; write a bracket meant as itself as "
                           L"[\\[] or [\\]]"});
    }
    const std::wstring nearNames = DidYouMean(package, unknown);
    const SetFacts* set = FindSet(package, rule.set);
    const bool runsAtRepair = set != nullptr && (set->options & SetOption::ApplyOnInstall) != 0;
    if (!unknown.empty() && runsAtRepair) {
        std::wstring names;
        for (const std::wstring& reference : unknown) {
            names += L" --remember " + reference.substr(1, reference.size() - 2);
        }
        out.push_back({Findings::EmptyAtRepair, kRuleTable, RuleKey(rule),
                       std::wstring(column) + L" uses " + Joined(unknown) +
                           L", which the package does not set" + nearNames +
                           L": a repair or an upgrade runs the "
                           L"set again without the first installation's command line and "
                           L"writes it as empty text; give it a value in the Property table, "
                           L"or keep the command line's value with add-morvane.sh" +
                           names});
    } else if (!unknown.empty()) {
        out.push_back({Findings::UnknownProperty, kRuleTable, RuleKey(rule),
                       std::wstring(column) + L" uses " + Joined(unknown) +
                           L", which the package does not set" + nearNames +
                           L": only the command line or a "
                           L"custom action gives it a value, so lint read it as empty"});
    }
    if (!atInstall.empty()) {
        out.push_back({Findings::UnknownProperty, kRuleTable, RuleKey(rule),
                       std::wstring(column) + L" uses " + Joined(atInstall) +
                           L", which the package sets only while it installs (a custom "
                           L"action or a search), so lint read it as empty"});
    }
}

void CheckReplaceRule(const RuleFacts& rule, std::vector<Finding>& out) {
    const auto add = [&](FindingKind kind, std::wstring text) {
        out.push_back({kind, kRuleTable, RuleKey(rule), std::move(text)});
    };
    if ((rule.options & RuleOption::ReplaceContent) != 0) {
        add(Findings::ReplaceContentAlone,
            L"Options has " + Bit(RuleOption::ReplaceContent, L"ReplaceContent") + L" without " +
                Bit(RuleOption::CreateIfMissing, L"CreateIfMissing") + L" or " +
                Bit(RuleOption::AppendText, L"AppendText") +
                L": the rule is a replace rule, on which " + Number(RuleOption::ReplaceContent) +
                L" has no effect; write " +
                Number(RuleOption::CreateIfMissing | RuleOption::ReplaceContent) +
                L" to replace the file's text");
    }
    if (rule.formattedFind.empty()) {
        add(Findings::EmptyFindPattern,
            (rule.findPattern.empty() ? std::wstring(L"FindPattern is empty")
                                      : L"FindPattern " + Quoted(rule.findPattern) +
                                            L" is empty after the installer's formatting") +
                L": it would match at every position of the text, so the installation refuses "
                L"the rule and each file of the set fails with " +
                Number(MessageNumber::RuleFailed));
        return;
    }
    const ReplaceRule engineRule(rule.set, rule.options, rule.order, rule.formattedFind,
                                 rule.formattedReplace);
    const PatternCheckResult verdict =
        CheckRulePattern(engineRule.Pattern(), (rule.options & RuleOption::MatchCase) != 0);
    const bool regex = (rule.options & RuleOption::RegularExpression) != 0;
    if (!verdict.problem.empty()) {
        add(Findings::PatternDoesNotCompile,
            regex
                ? L"FindPattern does not compile as a regular expression: " + verdict.problem
                : L"FindPattern cannot be matched by the install-time engine: " + verdict.problem);
        return;
    }
    if (engineRule.Refused()) {
        add(Findings::MatchesEmptyEverywhere,
            L"FindPattern " + Quoted(rule.formattedFind) +
                L" matches the empty text at every position, so its replacement would go in "
                L"between every two characters: the installation refuses the rule, and each "
                L"file of the set fails with " +
                Number(MessageNumber::RuleFailed) +
                L" and stays as it was; make the expression match at least one character "
                L"(\\d+, not \\d*)");
    }
    std::set<std::size_t> missing;
    const ReplaceFormat format(rule.formattedReplace, verdict.groups);
    for (const std::size_t group : format.ReferencedGroups()) {
        if (group > verdict.groups) missing.insert(group);
    }
    for (const std::size_t group : missing) {
        add(Findings::MissingGroup,
            L"ReplacePattern uses $" + std::to_wstring(group) + L", but FindPattern has " +
                (verdict.groups == 0 ? std::wstring(L"no group")
                                     : std::to_wstring(verdict.groups) +
                                           (verdict.groups == 1 ? L" group" : L" groups")) +
                (regex ? L"" : L" (it is plain text)") + L": $" + std::to_wstring(group) +
                L" becomes empty text");
    }
}

// Whether a content rule's text holds a line break written as the escape a
// programming language would take for one: "\r\n" anywhere, or "\n" at its
// very end. A table's text has no escapes, so the file gets a backslash and
// a letter. A lone "\n" inside the text is left alone: a Windows path
// (C:\new\) holds one.
bool HoldsEscapedLineBreak(const std::wstring& text) {
    const std::wstring lineFeed = L"\\n";
    return text.find(L"\\r\\n") != std::wstring::npos ||
           (text.size() >= lineFeed.size() &&
            text.compare(text.size() - lineFeed.size(), lineFeed.size(), lineFeed) == 0);
}

void CheckContentRule(const PackageFacts& package, const RuleFacts& rule,
                      std::vector<Finding>& out) {
    const auto add = [&](FindingKind kind, std::wstring text) {
        out.push_back({kind, kRuleTable, RuleKey(rule), std::move(text)});
    };
    if (HoldsEscapedLineBreak(rule.findPattern)) {
        add(Findings::EscapedLineBreak,
            L"FindPattern holds \"\\n\" written as two characters: the file gets a backslash "
            L"and an n, not a line break; give the text as @file:NAME (add-morvane.sh), with "
            L"its line breaks in the file");
    }
    if ((rule.options & kReplaceBits) != 0) {
        add(Findings::ReplaceBitsOnContentRule,
            L"Options has replace-rule bits " + Bits(rule.options & kReplaceBits) +
                L" on a content rule (" + Number(RuleOption::CreateIfMissing) + L" or " +
                Number(RuleOption::AppendText) + L"), where they have no effect");
    }
    if ((rule.options & RuleOption::CreateIfMissing) != 0) {
        const std::int32_t encoding = FieldNumber(rule.fileEncoding);
        if (encoding != FileEncodingValue::Ansi && encoding != FileEncodingValue::Utf8Bom &&
            encoding != FileEncodingValue::Utf16LeBom) {
            add(Findings::UnknownFileEncoding,
                L"FileEncoding " + rule.fileEncoding + L" is not " +
                    Number(FileEncodingValue::Ansi) + L" (ANSI), " +
                    Number(FileEncodingValue::Utf8Bom) + L" (UTF-8 with mark) or " +
                    Number(FileEncodingValue::Utf16LeBom) +
                    L" (UTF-16 LE with mark): the file is created as UTF-8 with a byte-order "
                    L"mark");
        }
    }
    const SetFacts* set = FindSet(package, rule.set);
    if ((rule.options & RuleOption::AppendText) != 0 && set != nullptr &&
        (set->options & SetOption::ApplyOnInstall) != 0) {
        add(Findings::AppendAtRepair,
            L"AppendText in a set with ApplyOnInstall: each repair or reinstall appends the "
            L"text again to a file it does not replace");
    }
}

void CheckRule(const PackageFacts& package, const RuleFacts& rule, std::vector<Finding>& out) {
    if (FindSet(package, rule.set) == nullptr) {
        out.push_back({Findings::RuleWithoutSet, kRuleTable, RuleKey(rule),
                       L"MorvaneSet " + Quoted(rule.set) +
                           L" is no Key of QX_MorvaneSet: the rule never runs"});
    }
    if ((rule.options & ~kKnownRuleBits) != 0) {
        out.push_back({Findings::UnknownOptionBits, kRuleTable, RuleKey(rule),
                       L"Options has bits that mean nothing to a rule: " +
                           Bits(rule.options & ~kKnownRuleBits)});
    }
    for (const auto& [column, raw] : {std::pair<const wchar_t*, const std::wstring*>{
                                          RuleColumn::FindPattern, &rule.findPattern},
                                      {RuleColumn::ReplacePattern, &rule.replacePattern}}) {
        if (raw->find(L"[~]") != std::wstring::npos) {
            out.push_back({Findings::PatternMakesNul, kRuleTable, RuleKey(rule),
                           std::wstring(column) +
                               L" holds [~], which the installer formats to a NUL: the "
                               L"installation refuses the row (" +
                               Number(MessageNumber::ControlCharacter) + L")"});
        }
    }
    for (const auto& [column, value] : {std::pair<const wchar_t*, const std::wstring*>{
                                            RuleColumn::FindPattern, &rule.formattedFind},
                                        {RuleColumn::ReplacePattern, &rule.formattedReplace}}) {
        if (CannotBeCarried(*value)) {
            out.push_back({Findings::ControlCharacter, kRuleTable, RuleKey(rule),
                           std::wstring(column) +
                               L" holds a NUL, U+0001, U+0002 or U+0003 after the installer's "
                               L"formatting, which the hand-off to the deferred actions cannot "
                               L"carry: the installation stops (" +
                               Number(MessageNumber::ControlCharacter) + L")"});
        }
    }
    CheckFormatting(package, rule, RuleColumn::FindPattern, rule.findPattern, rule.formattedFind,
                    out);
    if (IsContentRule(rule)) {
        CheckContentRule(package, rule, out);
    } else {
        CheckFormatting(package, rule, RuleColumn::ReplacePattern, rule.replacePattern,
                        rule.formattedReplace, out);
        if (IsPathRuleRow(rule)) {
            CheckPathRule(rule, out);
        } else {
            CheckReplaceRule(rule, out);
        }
    }
    CheckPathBitsOfOtherRules(package, rule, out);
}

// --- custom actions -------------------------------------------------------------

struct ExpectedAction {
    const wchar_t* name;
    std::int32_t type;  // without the hide flag
    const wchar_t* entryPoint;
    bool deferred;
};

const ExpectedAction kActions[] = {
    {ActionName::Install, 1, L"OnMorvaneInstall", false},
    {ActionName::Config, 3073, L"OnMorvaneConfig", true},
    {ActionName::Rollback, 3329, L"OnMorvaneRollback", true},
    {ActionName::Commit, 3585, L"OnMorvaneCommit", true},
};

const char* const kExports[] = {"OnMorvaneInstall", "TestMorvaneDataReader", "OnMorvaneConfig",
                                "OnMorvaneRollback", "OnMorvaneCommit"};

void CheckAction(const PackageFacts& package, const ExpectedAction& expected,
                 std::vector<Finding>& out) {
    const auto add = [&](FindingKind kind, std::wstring text) {
        out.push_back({kind, L"CustomAction", expected.name, std::move(text)});
    };
    const auto found = package.actions.find(expected.name);
    if (found == package.actions.end()) {
        add(Findings::ActionMissing, std::wstring(L"the custom action ") + expected.name +
                                         L" is missing: Morvane cannot run");
        return;
    }
    const ActionFacts& action = found->second;
    const bool plainType = action.type == expected.type;
    const bool hiddenType = action.type == (expected.type | kHideTarget);
    if (!plainType && !hiddenType) {
        add(Findings::ActionWrongType, L"Type is " + std::to_wstring(action.type) +
                                           L"; it must be " + std::to_wstring(expected.type) +
                                           L" or " + std::to_wstring(expected.type | kHideTarget) +
                                           L" (with the hide flag 8192)");
    } else if (expected.deferred && plainType) {
        add(Findings::ActionDataLogged,
            L"Type " + std::to_wstring(action.type) + L" lacks the hide flag 8192 (type " +
                std::to_wstring(expected.type | kHideTarget) +
                L"): a verbose installer log shows the action's data, property values in "
                L"patterns included");
    }
    if (action.target != expected.entryPoint) {
        add(Findings::ActionWrongEntryPoint, L"Target is " + Quoted(action.target) +
                                                 L"; the entry point must be " +
                                                 expected.entryPoint);
    }
    if (package.binaries.count(action.source) == 0) {
        add(Findings::BinaryMissing, L"Source " + Quoted(action.source) +
                                         L" names no row of the Binary table: there is no DLL "
                                         L"to call");
    }
}

void CheckSequence(const PackageFacts& package, std::vector<Finding>& out) {
    const wchar_t kTable[] = L"InstallExecuteSequence";
    const auto sequenceOf = [&](const wchar_t* action) {
        const auto found = package.executeSequence.find(action);
        return found == package.executeSequence.end() ? std::optional<std::int32_t>()
                                                      : std::optional<std::int32_t>(found->second);
    };
    const auto install = sequenceOf(ActionName::Install);
    if (!install) {
        out.push_back({Findings::InstallNotSequenced, kTable, ActionName::Install,
                       L"QX_MorvaneInstall is not in InstallExecuteSequence: nothing schedules "
                       L"the changes"});
        return;
    }
    const auto files = sequenceOf(L"InstallFiles");
    const auto finalize = sequenceOf(L"InstallFinalize");
    if (!files || !finalize || *install <= *files || *install >= *finalize) {
        const auto shown = [](const std::optional<std::int32_t>& n) {
            return n ? std::to_wstring(*n) : std::wstring(L"none");
        };
        out.push_back({Findings::InstallOutOfPlace, kTable, ActionName::Install,
                       L"Sequence " + std::to_wstring(*install) +
                           L" is not between InstallFiles (" + shown(files) +
                           L") and InstallFinalize (" + shown(finalize) + L")"});
    }
}

void CheckBinaries(const PackageFacts& package, std::vector<Finding>& out) {
    std::set<std::wstring> sources;
    for (const ExpectedAction& expected : kActions) {
        const auto found = package.actions.find(expected.name);
        if (found != package.actions.end()) sources.insert(found->second.source);
    }
    for (const std::wstring& source : sources) {
        const auto binary = package.binaries.find(source);
        if (binary == package.binaries.end()) continue;
        if (!binary->second.isDll) {
            out.push_back({Findings::BinaryLacksExports, L"Binary", source,
                           L"Data is not a Windows DLL whose exports can be read"});
            continue;
        }
        std::vector<std::wstring> missing;
        for (const char* name : kExports) {
            const auto& exports = binary->second.exports;
            if (std::find(exports.begin(), exports.end(), name) == exports.end()) {
                missing.emplace_back(name, name + std::char_traits<char>::length(name));
            }
        }
        if (!missing.empty()) {
            out.push_back({Findings::BinaryLacksExports, L"Binary", source,
                           L"the DLL does not export " + Joined(missing)});
        }
    }
}

// --- the pass over the package's own files ----------------------------------

const RuleFacts* FindRule(const PackageFacts& package, const std::wstring& set,
                          std::int32_t order) {
    for (const RuleFacts& rule : package.rules) {
        if (rule.set == set && rule.order == order) return &rule;
    }
    return nullptr;
}

// The text a rule puts into a file as it is written in the rule: the
// replacement of a replace rule, the text of a content rule.
const std::wstring& TextPut(const RuleFacts& rule) {
    return IsContentRule(rule) ? rule.formattedFind : rule.formattedReplace;
}

std::optional<wchar_t> FirstNonAscii(const std::wstring& text) {
    for (const wchar_t unit : text) {
        if (static_cast<unsigned>(unit) > 0x7Fu) return unit;
    }
    return std::nullopt;
}

std::wstring FilesShown(const std::vector<std::wstring>& files) {
    if (files.size() == 1) return files.front();
    return std::to_wstring(files.size()) + L" files (" + Joined(files) + L")";
}

void CheckSetRun(const PackageFacts& package, const std::wstring& key, const SetRunFacts& run,
                 std::vector<Finding>& out) {
    for (const RuleRunFacts& ran : run.rules) {
        const RuleFacts* rule = FindRule(package, key, ran.order);
        if (rule == nullptr) continue;
        if (!IsContentRule(*rule) && ran.matches == 0 && run.onlyPackageFiles &&
            !run.files.empty()) {
            const bool one = run.files.size() == 1;
            const std::wstring where = L"FindPattern " + Quoted(rule->formattedFind) +
                                       L" matches nothing in the package's own " +
                                       (one ? L"file " : L"") + FilesShown(run.files) +
                                       (one ? L", the set's only file" : L", the set's only files");
            const SetFacts* set = FindSet(package, key);
            const bool mustMatch = (rule->options & RuleOption::MustMatch) != 0;
            if (mustMatch && set != nullptr && (set->options & SetOption::StopOnError) != 0) {
                out.push_back({Findings::MustMatchFails, kRuleTable, RuleKey(*rule),
                               where + L", and the rule has MustMatch (" +
                                   Number(RuleOption::MustMatch) +
                                   L") in a set with StopOnError (" +
                                   Number(SetOption::StopOnError) + L"): the installation fails (" +
                                   Number(MessageNumber::RuleMatchedNothing) +
                                   L") and rolls back; check the pattern against the text "
                                   L"(preview shows what each rule matched)"});
            } else {
                out.push_back({Findings::MatchesNothing, kRuleTable, RuleKey(*rule),
                               where + L": the rule changes nothing; check the pattern against the "
                                       L"text (preview shows what each rule matched)"});
            }
        }
        const std::optional<wchar_t> nonAscii = FirstNonAscii(TextPut(*rule));
        if (nonAscii && !ran.ansiFiles.empty()) {
            out.push_back(
                {Findings::NonAsciiIntoAnsi, kRuleTable, RuleKey(*rule),
                 std::wstring(IsContentRule(*rule) ? RuleColumn::FindPattern
                                                   : RuleColumn::ReplacePattern) +
                     L" puts non-ASCII text (" + Quoted(std::wstring(1, *nonAscii)) + L") into " +
                     FilesShown(ran.ansiFiles) +
                     L", read and written in the ANSI code page of the machine it is installed "
                     L"on: where that code page lacks a character, the file cannot take the "
                     L"text; ship the file as UTF-8 with a byte-order mark, or keep the text "
                     L"ASCII"});
        }
    }
}

// Each finding about a row the package says where the author wrote gets
// that origin.
void NameOrigins(const PackageFacts& package, std::vector<Finding>& findings) {
    for (Finding& finding : findings) {
        const auto found = package.origins.find({finding.table, finding.row});
        if (found != package.origins.end()) finding.origin = found->second;
    }
}

}  // namespace

std::vector<Finding> CheckSets(const PackageFacts& package) {
    std::vector<Finding> findings;
    for (const SetFacts& set : package.sets) CheckSet(package, set, findings);
    return findings;
}

std::vector<Finding> CheckRules(const PackageFacts& package) {
    std::vector<Finding> findings;
    for (const RuleFacts& rule : package.rules) CheckRule(package, rule, findings);
    return findings;
}

std::vector<Finding> CheckActions(const PackageFacts& package) {
    std::vector<Finding> findings;
    for (const ExpectedAction& expected : kActions) CheckAction(package, expected, findings);
    CheckSequence(package, findings);
    CheckBinaries(package, findings);
    return findings;
}

std::vector<Finding> CheckErrorRows(const PackageFacts& package) {
    std::vector<Finding> findings;
    for (const std::int32_t number : kAllMessageNumbers) {
        if (package.errorNumbers.count(number) != 0) continue;
        findings.push_back({Findings::ErrorRowMissing, L"Error", std::to_wstring(number),
                            L"the package has no Error row " + std::to_wstring(number) +
                                L": the log will carry the bare number instead of Morvane's "
                                L"message"});
    }
    if (package.errorNumbers.count(kErrorHeaderRow) == 0) {
        findings.push_back({Findings::ErrorRowMissing, L"Error", std::to_wstring(kErrorHeaderRow),
                            L"the package has no Error row 1 (\"Error [1]. \"), the text put "
                            L"before each error message: where the installer has none of its "
                            L"own (Wine), the log shows Morvane's messages without their number"});
    }
    return findings;
}

std::vector<Finding> CheckPackageRuns(const PackageFacts& package) {
    std::vector<Finding> findings;
    for (const auto& [key, run] : package.packageRuns) CheckSetRun(package, key, run, findings);
    return findings;
}

std::vector<Finding> CheckPackage(const PackageFacts& package) {
    std::vector<Finding> findings;
    for (auto part : {CheckSets, CheckSetOrder, CheckRules, CheckActions, CheckErrorRows,
                      CheckPackageRuns, CheckGiveBackOnOwnedFiles, CheckFileSizes}) {
        std::vector<Finding> more = part(package);
        findings.insert(findings.end(), more.begin(), more.end());
    }
    NameOrigins(package, findings);
    return findings;
}

}  // namespace morvane::tool
