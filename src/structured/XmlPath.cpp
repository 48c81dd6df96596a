/*
 * Turns a path text into steps, then walks those steps over a parsed document. The parser makes
 * one pass from left to right with a single shared offset and throws at the first unit it cannot
 * accept, so a path comes back whole or not at all. Selection keeps a context of element indexes
 * that starts as the document itself (kNoXmlNode); each step replaces it with the matching
 * children of its parents. An attribute at the path's end plays no part in that walk;
 * FindAttribute looks it up on one element.
 */
#include "structured/XmlPath.h"

#include "structured/StructuredFailure.h"

#include <algorithm>

namespace morvane {

namespace {

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

class XmlPathParser {
  public:
    explicit XmlPathParser(const std::wstring& path) : path_(path) {}

    XmlPath Parse() {
        XmlPath result;
        if (path_.empty() || path_[0] != L'/') Fail(0, L"the path must begin with '/' or \"//\"");
        while (at_ < path_.size()) {
            if (path_[at_] != L'/') Fail(at_, L"'/' was expected between steps");
            ++at_;
            const bool descendant = at_ < path_.size() && path_[at_] == L'/';
            if (descendant) ++at_;
            if (at_ < path_.size() && path_[at_] == L'@') {
                // Refuses "/@a", which has no element to hold the attribute, and "/a//@b".
                if (descendant || result.steps.empty()) {
                    Fail(at_, L"an attribute must follow an element step after a single '/'");
                }
                ++at_;
                result.namesAttribute = true;
                result.attribute = ReadNameTest(false);
                // Nothing may follow the attribute, not even a predicate: "/a/@b[1]" fails here at
                // offset 5.
                if (at_ != path_.size()) Fail(at_, L"the attribute must be the path's last step");
                return result;
            }
            XmlStep step;
            step.descendant = descendant;
            step.name = ReadNameTest(true);
            while (at_ < path_.size() && path_[at_] == L'[') {
                ++at_;
                step.predicates.push_back(ReadPredicate());
            }
            result.steps.push_back(std::move(step));
        }
        if (result.steps.empty()) Fail(at_, L"the path has no step");
        return result;
    }

  private:
    // Does not return, and the readers rely on that: they index path_ or use a found position
    // right after a check that calls it.
    [[noreturn]] void Fail(std::size_t at, const wchar_t* reason) const {
        throw StructuredFailure{StructuredFault::InvalidPath, at, reason};
    }

    void SkipSpace() {
        while (at_ < path_.size() && IsSpace(path_[at_])) ++at_;
    }

    // Moves past `word` only when all of it is next; otherwise at_ stays, so the caller can try
    // another word. At the path's end the comparison simply fails, but at_ must not pass the end,
    // or compare would throw std::out_of_range.
    bool Take(const wchar_t* word) {
        const std::wstring w(word);
        if (path_.compare(at_, w.size(), w) != 0) return false;
        at_ += w.size();
        return true;
    }

    std::wstring ReadLocalName() {
        const std::size_t start = at_;
        // XML itself lets a name hold ':', so the colon is shut out by hand here and in the loop.
        // That way "a:b" stops at the colon and gets the message about prefixes.
        if (at_ >= path_.size() || !IsXmlNameStart(path_[at_]) || path_[at_] == L':') {
            Fail(at_, L"a name was expected");
        }
        while (at_ < path_.size() && IsXmlNameChar(path_[at_]) && path_[at_] != L':') {
            // A surrogate counts as a name character only as half of a pair.
            const wchar_t c = path_[at_];
            if (c >= 0xD800 && c <= 0xDBFF) {
                if (at_ + 1 >= path_.size() || path_[at_ + 1] < 0xDC00 || path_[at_ + 1] > 0xDFFF) {
                    Fail(at_, L"a name holds half of a surrogate pair");
                }
                // Steps over the high half; the increment below then passes the low one. A low
                // half met at the top of the loop therefore has no partner.
                ++at_;
            } else if (c >= 0xDC00 && c <= 0xDFFF) {
                Fail(at_, L"a name holds half of a surrogate pair");
            }
            ++at_;
        }
        if (at_ < path_.size() && path_[at_] == L':') {
            Fail(at_, L"a prefixed name: write {namespace-uri}name instead");
        }
        return path_.substr(start, at_ - start);
    }

    // With allowAny false, as for attributes, a "*" falls through to ReadLocalName and is refused.
    // So is "{uri}*", since only a local name may follow the braces.
    XmlNameTest ReadNameTest(bool allowAny) {
        XmlNameTest test;
        if (allowAny && at_ < path_.size() && path_[at_] == L'*') {
            ++at_;
            test.any = true;
            return test;
        }
        if (at_ < path_.size() && path_[at_] == L'{') {
            // The uri runs to the first '}' and is taken as it stands, so slashes and colons in it
            // are not read as path syntax.
            const std::size_t close = path_.find(L'}', at_);
            if (close == std::wstring::npos) Fail(at_, L"a namespace in braces does not end");
            test.exactNamespace = true;
            test.uri = path_.substr(at_ + 1, close - at_ - 1);
            at_ = close + 1;
        }
        test.local = ReadLocalName();
        return test;
    }

    // There are no escapes: the literal ends at the next quote of the kind that opened it. It may
    // hold the other kind, as well as ']' and '/', but not both kinds of quote.
    std::wstring ReadLiteral() {
        if (at_ >= path_.size() || (path_[at_] != L'\'' && path_[at_] != L'"')) {
            Fail(at_, L"a quoted literal was expected");
        }
        const wchar_t quote = path_[at_];
        const std::size_t close = path_.find(quote, at_ + 1);
        if (close == std::wstring::npos) Fail(at_, L"a literal does not end");
        std::wstring literal = path_.substr(at_ + 1, close - at_ - 1);
        at_ = close + 1;
        return literal;
    }

    XmlCondition ReadCondition() {
        XmlCondition condition;
        if (Take(L"@")) {
            condition.attribute = ReadNameTest(false);
            SkipSpace();
            if (Take(L"=")) {
                SkipSpace();
                condition.kind = XmlCondition::Kind::AttributeEquals;
                condition.literal = ReadLiteral();
            } else {
                condition.kind = XmlCondition::Kind::HasAttribute;
            }
        } else if (Take(L"text()")) {
            SkipSpace();
            if (!Take(L"=")) Fail(at_, L"text() must be compared with '='");
            SkipSpace();
            condition.kind = XmlCondition::Kind::TextEquals;
            condition.literal = ReadLiteral();
        } else {
            Fail(at_,
                 L"a predicate must be @name, @name='literal', text()='literal' or a position");
        }
        return condition;
    }

    std::vector<XmlCondition> ReadPredicate() {
        std::vector<XmlCondition> conditions;
        SkipSpace();
        // A position stands alone in its bracket: "[2 and @a]" fails at the closing check, and
        // "[@a and 2]" fails in ReadCondition. "[@a][2]" says it with two brackets.
        if (at_ < path_.size() && path_[at_] >= L'0' && path_[at_] <= L'9') {
            XmlCondition position;
            position.kind = XmlCondition::Kind::Position;
            const std::size_t start = at_;
            while (at_ < path_.size() && path_[at_] >= L'0' && path_[at_] <= L'9') {
                // Stops at the tenth digit, leading zeros included, so the value is at most
                // 999999999 and cannot overflow even a 32-bit size_t.
                if (at_ - start >= 9) Fail(start, L"a position is too large");
                position.position = position.position * 10 + (path_[at_++] - L'0');
            }
            if (position.position == 0) Fail(start, L"positions count from 1");
            conditions.push_back(position);
        } else {
            for (;;) {
                conditions.push_back(ReadCondition());
                SkipSpace();
                if (!Take(L"and")) break;
                // Only the space after the word is required: "[@a='1'and @b]" is read, "[@a
                // and@b]" is not.
                if (at_ >= path_.size() || !IsSpace(path_[at_])) {
                    Fail(at_, L"\"and\" must be followed by a space");
                }
                SkipSpace();
            }
        }
        SkipSpace();
        if (!Take(L"]")) Fail(at_, L"']' was expected");
        return conditions;
    }

    // A reference, not a copy: the path must outlive the parser.
    const std::wstring& path_;
    std::size_t at_ = 0;
};

bool ConditionHolds(const XmlDocument& document, const XmlElement& element,
                    const XmlCondition& condition) {
    switch (condition.kind) {
        case XmlCondition::Kind::HasAttribute:
            return FindAttribute(document, element, condition.attribute) != nullptr;
        case XmlCondition::Kind::AttributeEquals: {
            const XmlAttribute* a = FindAttribute(document, element, condition.attribute);
            // A missing attribute never equals a literal, not even an empty one.
            return a != nullptr && document.Value(*a) == condition.literal;
        }
        case XmlCondition::Kind::TextEquals:
            return document.HoldsTextOnly(element) && document.TextOf(element) == condition.literal;
        // A position cannot be judged from the element alone; SelectChildren, which knows the
        // rank, tests it before coming here.
        case XmlCondition::Kind::Position:
            break;
    }
    return false;
}

// The children of `parent` (kNoXmlNode: the document, whose one child is
// the root) that the step's name and predicates select, added to `out`.
void SelectChildren(const XmlDocument& document, std::size_t parent, const XmlStep& step,
                    std::vector<std::size_t>& out) {
    const std::vector<XmlElement>& elements = document.Elements();
    std::vector<std::size_t> candidates;
    // The root is element 0, so the document must have one. The break below ends the walk after
    // it.
    for (std::size_t child = parent == kNoXmlNode ? 0 : elements[parent].firstChild;
         child != kNoXmlNode; child = elements[child].nextSibling) {
        if (NameMatches(document, elements[child], step.name)) candidates.push_back(child);
        if (parent == kNoXmlNode) break;
    }
    // Each bracket filters what the ones before it left; a position counts
    // among those.
    for (const std::vector<XmlCondition>& predicate : step.predicates) {
        std::vector<std::size_t> kept;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            bool holds = true;
            for (const XmlCondition& condition : predicate) {
                // The rank is counted from 1 among what is left under this one parent, so "//b[1]"
                // gives the first b of each parent. Bracket order matters: with three b children
                // of which the last two have x, "b[@x][2]" selects the third and "b[2][@x]" the
                // second.
                holds = condition.kind == XmlCondition::Kind::Position
                            ? condition.position == i + 1
                            : ConditionHolds(document, elements[candidates[i]], condition);
                if (!holds) break;
            }
            if (holds) kept.push_back(candidates[i]);
        }
        candidates.swap(kept);
    }
    out.insert(out.end(), candidates.begin(), candidates.end());
}

}  // namespace

XmlPath ParseXmlPath(const std::wstring& path) { return XmlPathParser(path).Parse(); }

bool NameMatches(const XmlDocument& document, const XmlElement& element, const XmlNameTest& test) {
    if (test.any) return true;
    if (!document.LocalNameIs(element, test.local)) return false;
    return !test.exactNamespace || document.Namespaces()[element.ns] == test.uri;
}

bool NameMatches(const XmlDocument& document, const XmlAttribute& attribute,
                 const XmlNameTest& test) {
    // Namespace declarations are passed over, so "@xmlns" does not find one.
    if (attribute.declaresNamespace || !document.LocalNameIs(attribute, test.local)) return false;
    return !test.exactNamespace || document.Namespaces()[attribute.ns] == test.uri;
}

// Where a test without a namespace fits several attributes, the first in stored order wins. The
// pointer leads into the document's own storage, so it must not be kept longer than that.
const XmlAttribute* FindAttribute(const XmlDocument& document, const XmlElement& element,
                                  const XmlNameTest& test) {
    for (std::size_t i = 0; i < element.attributeCount; ++i) {
        const XmlAttribute& a = document.Attributes()[element.firstAttribute + i];
        if (NameMatches(document, a, test)) return &a;
    }
    return nullptr;
}

std::vector<std::size_t> SelectElements(const XmlDocument& document, const XmlPath& path) {
    return SelectElements(document, path, path.steps.size());
}

std::vector<std::size_t> SelectElements(const XmlDocument& document, const XmlPath& path,
                                        std::size_t stepCount) {
    const std::vector<XmlElement>& elements = document.Elements();
    // With a stepCount of 0 this is returned as it is: the one entry is kNoXmlNode, which a caller
    // must not use as an element index.
    std::vector<std::size_t> context{kNoXmlNode};
    for (std::size_t s = 0; s < stepCount && s < path.steps.size(); ++s) {
        const XmlStep& step = path.steps[s];
        std::vector<std::size_t> parents;
        if (step.descendant) {
            // Every context node and each element under it, once: elements
            // are stored in document order, a subtree as one run after its
            // element.
            std::vector<char> seen(elements.size() + 1, 0);
            // The extra last slot of `seen` stands for the document node, which has no index of
            // its own. The marks matter when one context node lies inside another, since their
            // subtrees overlap.
            for (const std::size_t node : context) {
                if (node == kNoXmlNode) {
                    if (!seen[elements.size()]) parents.push_back(kNoXmlNode);
                    seen[elements.size()] = 1;
                    for (std::size_t i = 0; i < elements.size(); ++i) {
                        if (!seen[i]) parents.push_back(i);
                        seen[i] = 1;
                    }
                    continue;
                }
                const std::size_t end = elements[node].end;
                // The run ends at the first element that starts at or past the end of `node`. It
                // begins with `node` itself, so that its direct children are found too.
                for (std::size_t i = node; i < elements.size() && elements[i].start < end; ++i) {
                    if (!seen[i]) parents.push_back(i);
                    seen[i] = 1;
                }
            }
        } else {
            parents = context;
        }
        std::vector<std::size_t> next;
        for (const std::size_t parent : parents) SelectChildren(document, parent, step, next);
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        context.swap(next);
        if (context.empty()) break;
    }
    return context;
}

}  // namespace morvane
