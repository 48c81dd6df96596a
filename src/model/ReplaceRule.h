// A find-and-replace rule: its FindPattern, plain text or an ECMAScript
// regular expression, is replaced in a file's text by its ReplacePattern.
#pragma once

#include "matcher/EngineCounts.h"
#include "matcher/MatchFlags.h"
#include "model/UpdateRule.h"
#include "text/CaseTable.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace morvane {

class CompiledPattern;

// How a replace rule reads its FindPattern, by its Options.
enum class FindMode {
    PlainText,   // searched for as it is
    Expression,  // RegularExpression: an ECMAScript regular expression
    Path,        // XmlPath or JsonPath (either or both): a path into the document
};

class ReplaceRule : public UpdateRule {
  public:
    ReplaceRule(std::wstring setKey, std::int32_t options, std::int32_t order,
                std::wstring findPattern, std::wstring replacePattern);
    ~ReplaceRule() override;

    RuleAsKind AsKind() const override { return this; }

    // Path when Options hold a path bit, whatever else they hold; else
    // Expression with RegularExpression; else PlainText.
    FindMode Mode() const;

    // The regular expression the rule matches: FindPattern as it is with
    // RegularExpression, else EscapeRegex of it; enclosed in "\b" with
    // WholeWord.
    std::wstring Pattern() const;

    // How FindPattern matches: the MatchCase, WholeWord and FirstOnly bits.
    MatchFlags Flags() const;

    // Replaces the matches of Pattern in `text` from left to right without
    // overlapping, every one or with FirstOnly the first one, by
    // ReplacePattern read as an ECMAScript format string ($1, $&, $$, ...;
    // also when FindPattern is plain text). Without MatchCase, letters of
    // every script match either case. A regular expression is compiled at
    // the first call and kept for the calls after, and the case mapping the
    // rule's letters fold through is kept likewise, whatever its mode (so
    // the fields must not change after the first call); a failure of the
    // case mapping or of memory, in a compile too, fails only the text at
    // hand. Not for use from two threads at once. Answers false, with `text` unchanged, when the
    // pattern is not a valid expression or the replace cannot finish within its stack and step
    // limits. Raises std::bad_alloc when memory runs out, which is no fault of the rule; nothing
    // else. A rule of the Path mode edits the document instead, as ApplyPathRule (model/PathRule.h)
    // does, and answers false where that raises. A Refused rule is applied like any other: the
    // update pass asks Refused first.
    bool Apply(std::wstring& text) const;
    // The same, counting: on true `matches` is the number of matches
    // replaced (a match whose replacement is the matched text counts too).
    bool Apply(std::wstring& text, std::size_t& matches) const;

    // Whether the rule must not touch any text, whatever the text: its
    // FindPattern is empty (a property that formatted to nothing, say), or
    // it is a regular expression that matches the empty text everywhere
    // (MatchesEmptyEverywhere). Either would put ReplacePattern in between
    // every two characters. Decided at the first call, for every file the
    // rule is applied to; the fields must not change after it. A rule of the
    // Path mode is refused for an empty FindPattern alone. Never raises.
    bool Refused() const;

    // The replaces each engine of the matcher made for this rule, over every
    // Apply so far (a rule of the Path mode makes none).
    EngineCounts Engines() const;

    // Column FindPattern, after the installer's formatting.
    std::wstring FindPattern;
    // Column ReplacePattern, after the installer's formatting.
    std::wstring ReplacePattern;

  private:
    mutable std::optional<bool> refused_;
    // The table the rule's letters fold through, for every text it is
    // applied to: what one text had mapped, the next finds. A block the
    // platform refused to map is asked again by the next text.
    mutable CaseTable table_;
    // The expression of the Expression mode, from the first Apply on; it
    // folds through table_.
    mutable std::unique_ptr<CompiledPattern> compiled_;
    // The plain search's replaces, and those of expressions not kept.
    mutable EngineCounts engines_;
};

// `rule` when it is a ReplaceRule, else null.
const ReplaceRule* AsReplaceRule(const UpdateRule& rule);

// `text` with a backslash before each of the fourteen characters
// ^ $ \ . * + ? ( ) [ ] { } |, so that it matches itself literally.
std::wstring EscapeRegex(const std::wstring& text);

}  // namespace morvane
