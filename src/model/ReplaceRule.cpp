#include "model/ReplaceRule.h"

#include "matcher/CompiledPattern.h"
#include "matcher/EmptyMatchCheck.h"
#include "model/ContentRule.h"
#include "matcher/RuleMatcher.h"
#include "model/PathRule.h"
#include "structured/StructuredFailure.h"

namespace morvane {

ReplaceRule::ReplaceRule(std::wstring setKey, std::int32_t options, std::int32_t order,
                         std::wstring findPattern, std::wstring replacePattern)
    : UpdateRule(std::move(setKey), options, order),
      FindPattern(std::move(findPattern)),
      ReplacePattern(std::move(replacePattern)) {}

ReplaceRule::~ReplaceRule() = default;

FindMode ReplaceRule::Mode() const {
    if ((Options & kPathRuleBits) != 0) return FindMode::Path;
    return (Options & RuleOption::RegularExpression) != 0 ? FindMode::Expression
                                                          : FindMode::PlainText;
}

std::wstring ReplaceRule::Pattern() const {
    std::wstring pattern =
        (Options & RuleOption::RegularExpression) != 0 ? FindPattern : EscapeRegex(FindPattern);
    if ((Options & RuleOption::WholeWord) != 0) pattern = L"\\b" + pattern + L"\\b";
    return pattern;
}

MatchFlags ReplaceRule::Flags() const {
    MatchFlags flags;
    flags.matchCase = (Options & RuleOption::MatchCase) != 0;
    flags.wholeWord = (Options & RuleOption::WholeWord) != 0;
    flags.firstOnly = (Options & RuleOption::FirstOnly) != 0;
    return flags;
}

bool ReplaceRule::Refused() const {
    if (!refused_) {
        // Plain text that is not empty matches only where it occurs.
        refused_ = FindPattern.empty() ||
                   (Mode() == FindMode::Expression && MatchesEmptyEverywhere(FindPattern, Flags()));
    }
    return *refused_;
}

EngineCounts ReplaceRule::Engines() const {
    EngineCounts engines = engines_;
    if (compiled_) engines += compiled_->Engines();
    return engines;
}

bool ReplaceRule::Apply(std::wstring& text) const {
    std::size_t matches = 0;
    return Apply(text, matches);
}

bool ReplaceRule::Apply(std::wstring& text, std::size_t& matches) const {
    matches = 0;
    const FindMode mode = Mode();
    if (mode == FindMode::Path) {
        // The edit leaves the text as it was when it raises.
        try {
            matches = ApplyPathRule(*this, text);
        } catch (const StructuredFailure&) {
            return false;
        }
        return true;
    }
    // Each way below answers false for whatever keeps it from finishing the
    // replace, and raises only std::bad_alloc.
    const MatchFlags options = Flags();
    if (mode == FindMode::Expression) {
        if (!compiled_) {
            compiled_ = std::make_unique<CompiledPattern>(FindPattern, options, table_);
        }
        return compiled_->Replace(text, ReplacePattern, &matches);
    }
    // Plain text is searched for as it is; only the empty text, which
    // matches between every two characters, is left to the expression.
    if (!FindPattern.empty()) {
        return ReplacePlainText(text, FindPattern, ReplacePattern, options, table_, &matches,
                                &engines_);
    }
    return ReplaceExpression(text, EscapeRegex(FindPattern), ReplacePattern, options, table_,
                             &matches, &engines_);
}

const ReplaceRule* AsReplaceRule(const UpdateRule& rule) {
    return VisitRule(
        rule, [](const ContentRule&) -> const ReplaceRule* { return nullptr; },
        [](const ReplaceRule& replace) { return &replace; });
}

std::wstring EscapeRegex(const std::wstring& text) {
    static const std::wstring kMetacharacters = L"^$\\.*+?()[]{}|";
    std::wstring escaped;
    escaped.reserve(text.size() * 2);
    for (const wchar_t c : text) {
        if (kMetacharacters.find(c) != std::wstring::npos) escaped += L'\\';
        escaped += c;
    }
    return escaped;
}

}  // namespace morvane
