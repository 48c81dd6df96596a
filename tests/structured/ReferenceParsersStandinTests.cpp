// The edits against reference parsers that are not ours (libxml2 and
// nlohmann/json, natively only): on generated and real-looking documents,
// after each edit the reference reads the document, it reads exactly the
// change the edit was meant to make and nothing else, and the units that
// changed lie inside the edited piece.
#include "structured/JsonEdit.h"
#include "structured/StructuredFailure.h"
#include "structured/XmlEdit.h"
#include "structured/XmlPath.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace morvane {
namespace {

// Takes `text` as UTF-16 units and writes UTF-8 for the reference parsers and for messages. A high
// surrogate is joined with whatever unit follows it, without a check that it is a low one, so
// callers must pass well-paired text. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
// written as F0 9F 98 80.
std::string Utf8(const std::wstring& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned long c = static_cast<unsigned long>(text[i]) & 0xFFFF;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) +
                ((static_cast<unsigned long>(text[++i]) & 0xFFFF) - 0xDC00);
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // Two bytes carry 11 bits: U+00FC gives 0xC0 | 3 and 0x80 | 0x3C, that is C3 BC.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Repeatable draws for one seed, which is how a failing seed can be run again. The standard fixes
// what mt19937 yields but not how uniform_int_distribution maps it, so another standard library
// may build other documents from the same seed. Adding or moving a draw changes everything drawn
// after it.
class Random {
  public:
    explicit Random(unsigned seed) : rng_(seed) {}
    // Gives 0 to n - 1. `n` must be at least 1: for 0 the upper bound would wrap round to the
    // largest size_t.
    std::size_t Below(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
    }
    template <typename T, std::size_t N>
    const T& Pick(const T (&items)[N]) {
        return items[Below(N)];
    }

  private:
    std::mt19937 rng_;
};

// --- XML -------------------------------------------------------------------

// Values as a document writes them (no raw quote: the byte check below
// relies on a quote ending every value) and as a parser reads them.
const std::pair<const wchar_t*, const wchar_t*> kXmlValues[] = {
    {L"v1", L"v1"},          {L"a &amp; b", L"a & b"},
    {L"&#x41;&lt;", L"A<"},  {L"M\u00fcller &quot;1&quot;", L"M\u00fcller \"1\""},
    {L"it&apos;s", L"it's"}, {L"", L""},
    {L"x&#10;y", L"x\ny"},
};
// New values as plain text, before any escaping. They hold what a writer has to treat with care:
// markup characters, both quotes, tab and line ends that attribute reading would turn into spaces,
// the CDATA terminator, and a literal "&amp;" that must read back as those five characters.
const wchar_t* const kNewValues[] = {
    L"8080", L"M\u00fcller & S\u00f6hne", L"<a href=\"x\">'q'</a>", L"tab\there\r\nnext", L"",
    L"]]>",  L"\U0001F600 &amp;"};
const wchar_t* const kLocalNames[] = {L"add", L"item", L"section"};
// Attributes() draws from these by index with its own 3, so a longer or shorter list has to be
// matched there.
const wchar_t* const kAttributes[] = {L"key", L"value", L"mode"};

// Builds a well-formed document by recursion: Document() writes the root, Element() writes itself
// and its children, Attributes() fills each start tag. All of them draw from the one shared Random
// and break lines with the same `lineEnd`.
struct XmlDocumentMaker {
    Random& random;
    std::wstring lineEnd;
    std::size_t elements = 0;

    std::wstring Attributes() {
        std::wstring out;
        std::vector<bool> used(3, false);
        for (std::size_t n = random.Below(4); n > 0; --n) {
            const std::size_t a = random.Below(3);
            // An attribute may stand just once in a tag, so a repeated draw is dropped. Three
            // draws can therefore leave one, two or three attributes.
            if (used[a]) continue;
            used[a] = true;
            // Either quote will do as delimiter because the written forms in kXmlValues hold
            // neither of them raw.
            const wchar_t quote = random.Below(2) == 0 ? L'"' : L'\'';
            out += random.Below(4) == 0 ? lineEnd + L"    " : L" ";
            out += kAttributes[a];
            out += random.Below(5) == 0 ? L" = " : L"=";
            out += quote;
            out += random.Pick(kXmlValues).first;
            out += quote;
        }
        // Shares its local name with the plain `key` but lies in the namespace that the root binds
        // to `p`. Both may stand in one tag, and a test by local name alone matches either.
        if (random.Below(6) == 0) out += L" p:key='n'";
        return out;
    }

    std::wstring Element(std::size_t depth) {
        ++elements;
        const std::wstring indent(2 * depth, L' ');
        std::wstring name = random.Pick(kLocalNames);
        if (random.Below(8) == 0) name = L"p:" + name;
        std::wstring out = L"<" + name + Attributes();
        // Kinds 0 to 2 are leaves, 3 and 4 hold children. From depth 4 on just leaves are drawn,
        // which ends the recursion; above that, two draws in five go deeper.
        const std::size_t kind = depth >= 4 ? random.Below(3) : random.Below(5);
        if (kind == 0) return out + (random.Below(2) == 0 ? L"/>" : L" />");
        out += L">";
        if (kind == 1) {
            out += random.Pick(kXmlValues).first;
        } else if (kind == 2) {
            // The second form mixes plain text, a CDATA section and a reference in one element,
            // which a parser reads as the single text "tc&".
            out += random.Below(2) == 0 ? L"<![CDATA[raw & <x>]]>" : L"t<![CDATA[c]]>&amp;";
        } else {
            for (std::size_t n = 1 + random.Below(3); n > 0; --n) {
                out += lineEnd + indent + L"  ";
                // A bare ampersand is legal inside a comment, so an editor has to skip comments
                // rather than read references in them.
                if (random.Below(6) == 0) out += L"<!-- note & -->" + lineEnd + indent + L"  ";
                out += Element(depth + 1);
            }
            out += lineEnd + indent;
        }
        return out + L"</" + name + L">";
    }

    std::wstring Document() {
        std::wstring out;
        if (random.Below(2) == 0) out += L"<?xml version=\"1.0\" encoding=\"utf-8\"?>" + lineEnd;
        if (random.Below(3) == 0) out += L"<!-- generated -->" + lineEnd;
        out += L"<configuration xmlns:p=\"urn:p\"";
        // With this, elements without a prefix belong to the default namespace while attributes
        // without a prefix still belong to none. About half the documents have it, so a path with
        // that namespace matches in some and not in others.
        if (random.Below(2) == 0) out += L" xmlns=\"urn:schemas-microsoft-com:asm.v1\"";
        out += L">";
        for (std::size_t n = 1 + random.Below(4); n > 0; --n) out += lineEnd + L"  " + Element(1);
        return out + lineEnd + L"</configuration>" + lineEnd;
    }
};

// Draws a path that often, but not surely, matches something in a generated document. Name,
// attribute and value are drawn before the switch even where a case leaves them out, so each path
// takes the same four draws.
std::wstring RandomXmlPath(Random& random) {
    const std::wstring name = random.Pick(kLocalNames);
    const std::wstring attribute = random.Pick(kAttributes);
    // The value as a parser reads it, since a path literal is compared with the read value and not
    // with its escaped form.
    const std::wstring value = random.Pick(kXmlValues).second;
    // A quote inside the value could end the literal early, both in our path and in the
    // single-quoted XPath that XPathOf() writes. Such values fall back to a path without the
    // literal.
    const bool plainValue = value.find_first_of(L"'\"") == std::wstring::npos;
    switch (random.Below(9)) {
        case 0:
            return L"//" + name + L"/@" + attribute;
        case 1:
            return plainValue ? L"//" + name + L"[@key='" + value + L"']/@" + attribute
                              : L"//" + name + L"[@key]/@" + attribute;
        case 2:
            return L"/configuration/" + name + L"[" + std::to_wstring(1 + random.Below(2)) + L"]";
        case 3:
            return L"//" + name + L"[@" + attribute + L"]";
        case 4:
            return L"/configuration/*/" + name + L"/@mode";
        case 5:
            return L"//{urn:p}" + name + L"/@" + attribute;
        case 6:
            return plainValue ? L"//" + name + L"[text()='" + value + L"']" : L"//" + name;
        case 7:
            // No entry in kXmlValues reads as "new", so this matches nothing, and a Create has to
            // add a whole element wherever a `section` stands under the root.
            return L"/configuration/section/" + name + L"[@key='new']/@value";
        default:
            return L"//{urn:schemas-microsoft-com:asm.v1}" + name + L"/@key";
    }
}

// A path of ours as XPath 1.0, for libxml2: local names in any namespace
// spelled out with local-name(), and the text of a text-only element.
std::string XPathOf(const XmlPath& path, std::size_t steps) {
    // Writes one name test behind an axis prefix, "" for elements or "@" for attributes.
    // `{urn:p}add` becomes *[local-name()='add' and namespace-uri()='urn:p']. Names go between
    // single quotes unescaped, so they must hold no apostrophe.
    const auto nameTest = [](const XmlNameTest& test, const char* axis) {
        if (test.any) return std::string(axis) + "*";
        std::string out = std::string(axis) + "*[local-name()='" + Utf8(test.local) + "'";
        if (test.exactNamespace) out += " and namespace-uri()='" + Utf8(test.uri) + "'";
        return out + "]";
    };
    std::string out;
    // Translates the first `steps` steps, so that ExpectedXml() can also ask for the parents by
    // leaving out the last one. The attribute a path may end in is not written: the result selects
    // elements.
    for (std::size_t s = 0; s < steps; ++s) {
        const XmlStep& step = path.steps[s];
        out += step.descendant ? "//" : "/";
        out += nameTest(step.name, "");
        for (const auto& predicate : step.predicates) {
            // Each predicate gets its own brackets, and they filter in turn; the conditions within
            // one are joined with "and".
            out += "[";
            for (std::size_t i = 0; i < predicate.size(); ++i) {
                const XmlCondition& c = predicate[i];
                if (i > 0) out += " and ";
                switch (c.kind) {
                    case XmlCondition::Kind::Position:
                        // The name test is itself an earlier predicate, so the number counts just
                        // the siblings that passed it: *[local-name()='item'][2] is the second
                        // `item` of its parent, not the second child. XPath reads a bare number as
                        // a position when it stands alone in the brackets.
                        out += std::to_string(c.position);
                        break;
                    case XmlCondition::Kind::HasAttribute:
                        out += nameTest(c.attribute, "@");
                        break;
                    case XmlCondition::Kind::AttributeEquals:
                        out += nameTest(c.attribute, "@") + "='" + Utf8(c.literal) + "'";
                        break;
                    case XmlCondition::Kind::TextEquals:
                        // The same notion of a text-only element as ReadElement::textOnly.
                        // string(.) joins text, references and CDATA, so it does not matter how
                        // the text was written.
                        out +=
                            "(not(*) and not(comment()) and not(processing-instruction()) and "
                            "string(.)='" +
                            Utf8(c.literal) + "')";
                        break;
                }
            }
            out += "]";
        }
    }
    return out;
}

// What a parser reads of one element, in document order.
struct ReadElement {
    // Depth and document order together hold the tree in a flat list: an element's subtree is
    // itself and the directly following elements with a greater depth. The root has depth 0.
    std::size_t depth = 0;
    std::string ns, local;
    // Keyed by namespace and local name, so the order of attributes in the tag plays no part in a
    // comparison.
    std::map<std::pair<std::string, std::string>, std::string> attributes;
    // True while there is no child element, comment or processing instruction; an empty element
    // counts as text-only with empty text.
    bool textOnly = true;
    std::string text;
    // Ties the entry to its node in the document it was read from, for IndexOf(). It is left out
    // of the comparison, is null for an element the model created, and must not be followed once
    // that document is freed.
    const xmlNode* node = nullptr;
    // An element whose child was deleted: whether what stays is text alone,
    // and which, the model does not say.
    bool contentOpen = false;
    // Text is compared just for text-only elements, so the whitespace between child elements can
    // change unnoticed here. An open content on either side waives both the text and the textOnly
    // flag, but name, depth and attributes still have to agree.
    bool operator==(const ReadElement& o) const {
        if (depth != o.depth || ns != o.ns || local != o.local || attributes != o.attributes) {
            return false;
        }
        if (contentOpen || o.contentOpen) return true;
        return textOnly == o.textOnly && (!textOnly || text == o.text);
    }
};

struct XmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocFree>;

// Returns null for a document that is not well-formed, since recovery is not asked for. NOCDATA
// turns CDATA sections into ordinary text, so that a value reads the same whether it was written
// as a section or with references. Messages are silenced because the tests report failures
// themselves.
XmlDocPtr ReadWithLibxml2(const std::wstring& text) {
    const std::string bytes = Utf8(text);
    return XmlDocPtr(xmlReadMemory(
        bytes.data(), static_cast<int>(bytes.size()), "doc.xml", "UTF-8",
        XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

std::string Str(const xmlChar* s) {
    return s == nullptr ? std::string() : reinterpret_cast<const char*>(s);
}

// Appends the elements among `node` and its following siblings, each before its own children,
// which gives document order. Comments next to the root are siblings too and are passed over.
void Walk(const xmlNode* node, std::size_t depth, std::vector<ReadElement>& out) {
    for (; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        ReadElement e;
        e.depth = depth;
        e.node = node;
        e.ns = node->ns != nullptr ? Str(node->ns->href) : "";
        e.local = Str(node->name);
        for (const xmlAttr* a = node->properties; a != nullptr; a = a->next) {
            // libxml2 allocates this string for the caller, and Str() copies it, so it has to be
            // released here with xmlFree. It holds the value with its references resolved.
            xmlChar* value = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(a));
            e.attributes[{a->ns != nullptr ? Str(a->ns->href) : "", Str(a->name)}] = Str(value);
            xmlFree(value);
        }
        for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
            if (c->type == XML_ELEMENT_NODE || c->type == XML_COMMENT_NODE ||
                c->type == XML_PI_NODE) {
                e.textOnly = false;
            }
        }
        if (e.textOnly) {
            xmlChar* text = xmlNodeGetContent(node);
            e.text = Str(text);
            xmlFree(text);
        }
        out.push_back(e);
        Walk(node->children, depth + 1, out);
    }
}

// Runs an XPath and returns the nodes it selects. An expression that cannot be evaluated gives an
// empty list, the same as one that matches nothing. The nodes belong to `doc`. ExpectedXml()
// counts on document order: it takes the first as the target of a firstOnly edit and works
// backwards by index.
std::vector<const xmlNode*> Select(xmlDoc* doc, const std::string& xpath) {
    std::vector<const xmlNode*> nodes;
    xmlXPathContext* context = xmlXPathNewContext(doc);
    xmlXPathObject* result =
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), context);
    if (result != nullptr && result->nodesetval != nullptr) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i)
            nodes.push_back(result->nodesetval->nodeTab[i]);
    }
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return nodes;
}

// Returns elements.size() when the node has no entry any more, which callers use as the sign of a
// removed element. Created entries have a null node and so cannot be found.
std::size_t IndexOf(const std::vector<ReadElement>& elements, const xmlNode* node) {
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (elements[i].node == node) return i;
    }
    return elements.size();
}

// Index just past the subtree of element `i`. With depths 0, 1, 2, 2, 1 and i = 1 it returns 4,
// the place to stop an erase or to insert a new last child.
std::size_t SubtreeEnd(const std::vector<ReadElement>& elements, std::size_t i) {
    std::size_t end = i + 1;
    while (end < elements.size() && elements[end].depth > elements[i].depth) ++end;
    return end;
}

// What the edit should leave, as the reference reads the document before
// it; false when the reference says the edit cannot be made.
bool ExpectedXml(xmlDoc* doc, const XmlPath& path, const StructuredEdit& edit,
                 std::vector<ReadElement>& elements) {
    // `elements` starts as the document before the edit and is turned step by step into the
    // expected one. After a false return it may be half changed and must not be used.
    Walk(xmlDocGetRootElement(doc), 0, elements);
    std::vector<const xmlNode*> targets = Select(doc, XPathOf(path, path.steps.size()));
    if (edit.firstOnly && targets.size() > 1) targets.resize(1);
    const std::string value = Utf8(edit.value);
    // A Create that finds its target behaves like a Set. A Set or Delete without targets also
    // comes in here, runs no round of the loop and expects an unchanged document, not a refusal.
    if (!targets.empty() || edit.action != StructuredAction::Create) {
        // Last to first, so that a removal leaves the earlier indexes.
        for (std::size_t t = targets.size(); t-- > 0;) {
            const std::size_t i = IndexOf(elements, targets[t]);
            if (i >= elements.size()) continue;  // inside a removed element
            ReadElement& e = elements[i];
            if (path.namesAttribute) {
                const std::pair<std::string, std::string> key{"", Utf8(path.attribute.local)};
                auto found = e.attributes.end();
                // A test without a namespace takes the first attribute with that local name in map
                // order. The empty namespace sorts first, so an element with both `key` and
                // `p:key` yields the plain `key`.
                for (auto it = e.attributes.begin(); it != e.attributes.end(); ++it) {
                    if (it->first.second == key.second &&
                        (!path.attribute.exactNamespace ||
                         it->first.first == Utf8(path.attribute.uri))) {
                        found = it;
                        break;
                    }
                }
                // When the attribute is missing, Delete and Set leave the element as it is; just
                // Create adds it, without a namespace.
                if (edit.action == StructuredAction::Delete) {
                    if (found != e.attributes.end()) e.attributes.erase(found);
                } else if (found != e.attributes.end()) {
                    found->second = value;
                } else if (edit.action == StructuredAction::Create) {
                    e.attributes[key] = value;
                }
            } else if (edit.action == StructuredAction::Delete) {
                // A document needs its root element, so removing it has to be refused.
                if (e.depth == 0) return false;
                // Going back from the element, the first entry one level up is its parent. This
                // must come before the erase, while `i` still marks the element.
                for (std::size_t p = i; p-- > 0;) {
                    if (elements[p].depth + 1 == e.depth) {
                        elements[p].contentOpen = true;
                        break;
                    }
                }
                const std::size_t end = SubtreeEnd(elements, i);
                elements.erase(elements.begin() + static_cast<long>(i),
                               elements.begin() + static_cast<long>(end));
            } else {
                // Setting text would wipe out child elements or comments, so the whole edit counts
                // as impossible, even if other targets could take the value.
                if (!e.textOnly) return false;
                e.text = value;
            }
        }
        return true;
    }
    const XmlStep& last = path.steps.back();
    // Reached just by a Create that matched nothing. With a single step there is no parent to add
    // to, and the document is expected to stay as it is.
    if (path.steps.size() == 1) return true;
    std::vector<const xmlNode*> parents = Select(doc, XPathOf(path, path.steps.size() - 1));
    if (edit.firstOnly && parents.size() > 1) parents.resize(1);
    // One level is created, no more: a missing parent means no change. This is asked before the
    // next check, so a last step that cannot be created is a refusal just where a parent exists.
    if (parents.empty()) return true;
    // With "//" the place of the new element is undecided, with "*" its name.
    if (last.descendant || last.name.any) return false;
    // Last to first, so that an insertion leaves the indexes of earlier parents valid. If parents
    // are nested, the outer one is handled later and its SubtreeEnd() already counts what the
    // inner one gained.
    for (std::size_t p = parents.size(); p-- > 0;) {
        const std::size_t i = IndexOf(elements, parents[p]);
        ReadElement created;
        created.depth = elements[i].depth + 1;
        created.local = Utf8(last.name.local);
        // A null prefix asks for the default namespace in force at the parent. A new element
        // written without a prefix falls into it, so a name without a stated namespace is expected
        // there.
        const xmlNs* inScope = xmlSearchNs(doc, const_cast<xmlNode*>(parents[p]), nullptr);
        created.ns = last.name.exactNamespace ? Utf8(last.name.uri)
                     : inScope != nullptr     ? Str(inScope->href)
                                              : "";
        // The new element has to satisfy the predicates of its own step, so equalities become its
        // content. A position or a bare attribute test does not say what to write and leads to a
        // refusal.
        for (const auto& predicate : last.predicates) {
            for (const XmlCondition& c : predicate) {
                if (c.kind == XmlCondition::Kind::AttributeEquals) {
                    created.attributes[{"", Utf8(c.attribute.local)}] = Utf8(c.literal);
                } else if (c.kind == XmlCondition::Kind::TextEquals) {
                    created.text = Utf8(c.literal);
                } else {
                    return false;
                }
            }
        }
        // Applied after the predicates, so the edit's value wins over a literal for the same
        // attribute or for the text. For `add[@key='new']/@value` and 8080 the element gets key
        // "new" and value "8080".
        if (path.namesAttribute) {
            created.attributes[{"", Utf8(path.attribute.local)}] = value;
        } else {
            created.text = value;
        }
        // The parent now has a child element, so its text is no longer compared; the new entry
        // goes behind its last descendant.
        elements[i].textOnly = false;
        elements.insert(elements.begin() + static_cast<long>(SubtreeEnd(elements, i)), created);
    }
    return true;
}

// The units that differ between `before` and `after`: [start, beforeEnd) of
// `before` became [start, afterEnd) of `after`.
struct Changed {
    std::wstring was, is;
    // Offset of the change, the same in both texts because everything before it is equal.
    std::size_t start = 0;
};
// Strips the common start, then the common end. Several separate changes would come out as one
// span from the first to the last, so the result means one piece just for a single splice.
Changed ChangedUnits(const std::wstring& before, const std::wstring& after) {
    std::size_t start = 0;
    while (start < before.size() && start < after.size() && before[start] == after[start]) ++start;
    std::size_t end = 0;
    // The end may not reach back into the start already matched, or repeated units would be
    // counted twice. "aab" to "ab" gives start 1 and end 1, so `was` is "a" and `is` is empty.
    while (end < before.size() - start && end < after.size() - start &&
           before[before.size() - 1 - end] == after[after.size() - 1 - end]) {
        ++end;
    }
    return {before.substr(start, before.size() - start - end),
            after.substr(start, after.size() - start - end), start};
}

// Whether the unit at `at` belongs to a CDATA section ("<![CDATA[" to "]]>").
bool InsideCData(const std::wstring& text, std::size_t at) {
    // Finds the nearest opening at or before `at`, so the "<" that begins a section counts as
    // inside. The three units of "]]>" count too: in "<![CDATA[a]]>" the close is at 10 and
    // positions 0 to 12 are inside.
    const std::size_t open = text.rfind(L"<![CDATA[", at);
    if (open == std::wstring::npos) return false;
    const std::size_t close = text.find(L"]]>", open);
    return close != std::wstring::npos && at < close + 3;
}

// With one splice, what changed lies inside the piece the edit names.
void ExpectChangeInsideThePiece(const XmlPath& path, const StructuredEdit& edit,
                                const std::wstring& before, const std::wstring& after,
                                const std::string& name) {
    const Changed changed = ChangedUnits(before, after);
    if (path.namesAttribute && edit.action == StructuredAction::Set) {
        // Old values hold no raw quote or "<", so one of these among the replaced units would mean
        // that the edit ran over the delimiter into the rest of the tag.
        EXPECT_EQ(changed.was.find_first_of(L"<\"'"), std::wstring::npos) << name;
    } else if (path.namesAttribute && edit.action == StructuredAction::Delete) {
        EXPECT_TRUE(changed.is.empty()) << name;
        EXPECT_EQ(changed.was.find_first_of(L"<>"), std::wstring::npos) << name;
    } else if (edit.action == StructuredAction::Delete) {
        // Just the absence of new text is checked, because the removed span need not start at the
        // tag. Taking <a/> from <a/><b/> shows up as a removed "a/><", since both texts begin with
        // "<".
        EXPECT_TRUE(changed.is.empty()) << name;
    } else if (edit.action == StructuredAction::Set || !changed.was.empty()) {
        // No markup but CDATA sections and what they hold changed.
        for (std::size_t at = changed.was.find(L'<'); at != std::wstring::npos;
             at = changed.was.find(L'<', at + 1)) {
            EXPECT_TRUE(InsideCData(before, changed.start + at))
                << name << " was: " << Utf8(changed.was) << " is: " << Utf8(changed.is);
        }
    } else {
        EXPECT_EQ(changed.was.find(L'<'), std::wstring::npos)
            << name << " was: " << Utf8(changed.was) << " is: " << Utf8(changed.is);
    }
}

// Runs one edit and holds it against the model. libxml2 reads the text before the edit,
// ExpectedXml() derives the result from that, and libxml2's reading of the edited text has to
// equal it. A failed ASSERT leaves just this function, so looping callers look at
// HasFatalFailure().
void CheckXmlEdit(const std::wstring& before, const StructuredEdit& edit, const std::string& name) {
    XmlDocPtr reference = ReadWithLibxml2(before);
    ASSERT_NE(reference, nullptr) << name << ": the generated document is not well-formed";
    const XmlPath path = ParseXmlPath(edit.path);
    std::wstring after = before;
    std::size_t count = 0;
    bool refused = false;
    try {
        count = EditXml(after, edit);
    } catch (const StructuredFailure& failure) {
        // A refusal has to be of this one kind and must leave the text untouched, with no
        // half-made edit.
        EXPECT_EQ(failure.fault, StructuredFault::CannotEdit) << name;
        EXPECT_EQ(after, before) << name;
        refused = true;
    }
    std::vector<ReadElement> expected;
    // `reference` has to stay alive here, as the model looks nodes up in it by pointer.
    const bool possible = ExpectedXml(reference.get(), path, edit, expected);
    // Checks both ways: an edit refused though possible fails, and so does an edit made though
    // impossible.
    EXPECT_EQ(refused, !possible) << name;
    if (refused || !possible) return;
    XmlDocPtr edited = ReadWithLibxml2(after);
    ASSERT_NE(edited, nullptr) << name << ": not well-formed after the edit:\n" << Utf8(after);
    std::vector<ReadElement> read;
    Walk(xmlDocGetRootElement(edited.get()), 0, read);
    EXPECT_EQ(read, expected) << name << "\nbefore:\n"
                              << Utf8(before) << "\nafter:\n"
                              << Utf8(after);
    // With several places edited, the changed span would also cover the untouched text between
    // them.
    if (count == 1) ExpectChangeInsideThePiece(path, edit, before, after, name);
}

TEST(ReferenceParsers, XmlEditsReadAsIntendedByLibxml2) {
    for (unsigned seed = 1; seed <= 1500; ++seed) {
        Random random(seed);
        XmlDocumentMaker maker{random, random.Below(2) == 0 ? L"\r\n" : L"\n"};
        const std::wstring document = maker.Document();
        StructuredEdit edit;
        edit.path = RandomXmlPath(random);
        edit.value = random.Pick(kNewValues);
        // Relies on 0, 1 and 2 each being a valid StructuredAction; a further action would not be
        // drawn until the bound grows.
        edit.action = static_cast<StructuredAction>(random.Below(3));
        edit.firstOnly = random.Below(3) == 0;
        // The seed in the name is enough to rebuild the document, the path and the edit of a
        // failing case.
        CheckXmlEdit(document, edit, "seed " + std::to_string(seed) + " path " + Utf8(edit.path));
        if (HasFatalFailure()) return;
    }
}

TEST(ReferenceParsers, RealLookingConfigs) {
    // Brings together what the generator leaves out: a byte order mark, a numeric reference inside
    // a longer value, a default namespace declared on an inner element, dotted names, and CDATA
    // that holds markup.
    const std::wstring appConfig =
        L"\xFEFF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
        L"<configuration>\r\n"
        L"  <!-- connection & settings -->\r\n"
        L"  <appSettings>\r\n"
        L"    <add key=\"Server\" value=\"db01\" />\r\n"
        L"    <add key=\"Motto\" value=\"Sch&#246;n &amp; gut\"/>\r\n"
        L"  </appSettings>\r\n"
        L"  <runtime>\r\n"
        L"    <assemblyBinding xmlns=\"urn:schemas-microsoft-com:asm.v1\">\r\n"
        L"      <dependentAssembly>\r\n"
        L"        <assemblyIdentity name=\"Lib\" publicKeyToken=\"abc\" />\r\n"
        L"        <bindingRedirect oldVersion=\"0.0.0.0-2.0.0.0\" newVersion=\"2.0.0.0\" />\r\n"
        L"      </dependentAssembly>\r\n"
        L"    </assemblyBinding>\r\n"
        L"  </runtime>\r\n"
        L"  <system.web><customErrors mode='On'><message><![CDATA[Sorry "
        L"<b>]]></message></customErrors></system.web>\r\n"
        L"</configuration>\r\n";
    const struct {
        const wchar_t* path;
        StructuredAction action;
    } edits[] = {
        {L"/configuration/appSettings/add[@key='Server']/@value", StructuredAction::Set},
        {L"/configuration/appSettings/add[@key='Port']/@value", StructuredAction::Create},
        {L"/configuration/appSettings/add[@key='Motto']", StructuredAction::Delete},
        {L"//assemblyBinding/dependentAssembly/bindingRedirect/@newVersion", StructuredAction::Set},
        {L"//dependentAssembly[assemblyIdentity]", StructuredAction::Set},
        {L"//{urn:schemas-microsoft-com:asm.v1}dependentAssembly/codeBase/@href",
         StructuredAction::Create},
        {L"//customErrors/message", StructuredAction::Set},
        {L"//customErrors/@mode", StructuredAction::Delete},
        {L"/configuration/system.web/compilation/@debug", StructuredAction::Create},
    };
    // Each edit starts from the untouched text, so the entries do not depend on their order.
    for (const auto& e : edits) {
        StructuredEdit edit;
        edit.path = e.path;
        // Needs escaping in an attribute for the ampersand and the double quotes, and has letters
        // outside ASCII.
        edit.value = L"M\u00fcller & S\u00f6hne \"2\"";
        edit.action = e.action;
        try {
            // Parsed just to see whether it throws: CheckXmlEdit() parses the path outside its try
            // block, so a rejected path would end the test there.
            ParseXmlPath(edit.path);
        } catch (const StructuredFailure&) {
            continue;  // a path outside the language has no edit to check
        }
        CheckXmlEdit(appConfig, edit, Utf8(edit.path));
    }
}

// --- JSON ------------------------------------------------------------------

using Json = nlohmann::ordered_json;

// Builds JSON with comments and varied layout, and notes in `pointers` the JSON Pointer of each
// value it writes, so that the test can aim at places that exist.
struct JsonDocumentMaker {
    Random& random;
    std::wstring lineEnd;
    std::vector<std::wstring> pointers;

    std::wstring Comment(const std::wstring& indent) {
        switch (random.Below(6)) {
            case 0:
                // The line end belongs to the comment: without it the value that follows would
                // become part of the comment.
                return L"// a note, with \"quotes\"" + lineEnd + indent;
            case 1:
                return L"/* a block */ ";
            default:
                return L"";
        }
    }

    std::wstring Value(std::size_t depth, const std::wstring& pointer) {
        // Noted before the children are, so the list begins with the empty pointer of the root and
        // is not empty once a document is made.
        pointers.push_back(pointer);
        const std::wstring indent(2 * depth, L' ');
        // Kind 0 is an object, 1 an array, 2 to 5 scalars. From depth 3 on just scalars are drawn,
        // so containers reach depth 2 and the recursion ends.
        const std::size_t kind = depth >= 3 ? 2 + random.Below(4) : random.Below(6);
        if (kind <= 1) {
            const bool object = kind == 0;
            const bool broken = random.Below(3) != 0;
            std::wstring out = object ? L"{" : L"[";
            const std::size_t n = random.Below(4);
            for (std::size_t i = 0; i < n; ++i) {
                out += i > 0 ? L"," : L"";
                out += broken ? lineEnd + indent + L"  " : std::wstring(i > 0 ? L" " : L"");
                out += Comment(indent + L"  ");
                std::wstring key = std::wstring(L"k") + static_cast<wchar_t>(L'a' + i);
                // The third key holds both characters that a pointer must escape. In the document
                // it is written as it stands; in the pointer "/" becomes ~1 and "~" becomes ~0,
                // giving a~1b~0.
                if (i == 2) key = L"a/b~";
                if (object) out += L"\"" + key + L"\": ";
                const std::wstring escapedKey = key == L"a/b~" ? L"a~1b~0" : key;
                out +=
                    Value(depth + 1, pointer + L"/" + (object ? escapedKey : std::to_wstring(i)));
            }
            if (broken && n > 0) out += lineEnd + indent;
            return out + (object ? L"}" : L"]");
        }
        const wchar_t* const scalars[] = {
            L"1", L"-2.5e3", L"true", L"null", L"\"s \\\" \\u00e9\\n\"", L"\"\u00fc\""};
        return random.Pick(scalars);
    }
};

// The JSON counterpart of CheckXmlEdit(): the same edit is made by EditJson() on the text and by
// nlohmann/json on its parsed values, and both results have to read alike.
void CheckJsonEdit(const std::wstring& before, const StructuredEdit& edit,
                   const std::string& name) {
    // The last two arguments ask for a discarded value instead of an exception on bad input, and
    // for comments to be skipped, which plain JSON does not allow.
    Json reference = Json::parse(Utf8(before), nullptr, false, true);
    ASSERT_FALSE(reference.is_discarded()) << name << ": the generated document is not JSON";
    std::wstring after = before;
    std::size_t count = 0;
    try {
        count = EditJson(after, edit);
    } catch (const StructuredFailure& failure) {
        EXPECT_EQ(after, before) << name;
        // The one refusal accepted is for the empty path, the document's root, and the text must
        // be unchanged then.
        EXPECT_TRUE(failure.fault == StructuredFault::CannotEdit && edit.path.empty()) << name;
        return;
    }
    // With jsonText the value is JSON source, otherwise the content of a string: 8080 becomes a
    // number in the first case and "8080" in the second.
    const Json value = edit.jsonText ? Json::parse(Utf8(edit.value)) : Json(Utf8(edit.value));
    const Json::json_pointer pointer(Utf8(edit.path));
    std::size_t expectedCount = 0;
    // "-" names the place behind the last array element, so it counts as not existing. The empty
    // path is asked first because back() throws on a pointer without tokens.
    const bool exists = edit.path.empty() || (pointer.back() != "-" && reference.contains(pointer));
    // Comments stay unless they were inside the value replaced.
    const bool commentsStay = !exists || !reference.at(pointer).is_structured();
    if (exists) {
        expectedCount = 1;
        if (edit.action == StructuredAction::Delete) {
            // A root deletion has to have been refused above, as the empty pointer has no last
            // token to take here. A member is erased by key, an array element by its index.
            Json& parent = reference.at(pointer.parent_pointer());
            if (parent.is_object()) {
                parent.erase(pointer.back());
            } else {
                parent.erase(static_cast<std::size_t>(std::stoul(pointer.back())));
            }
        } else {
            reference.at(pointer) = value;
        }
    } else if (edit.action == StructuredAction::Create &&
               reference.contains(pointer.parent_pointer())) {
        Json& parent = reference.at(pointer.parent_pointer());
        // In an object any last token is a member name, so "/-" adds a member called "-". In an
        // array just "-" appends, and "/new" under an array or a scalar does nothing.
        if (parent.is_object()) {
            parent[pointer.back()] = value;
            expectedCount = 1;
        } else if (parent.is_array() && pointer.back() == "-") {
            parent.push_back(value);
            expectedCount = 1;
        }
    }
    EXPECT_EQ(count, expectedCount) << name;
    const Json read = Json::parse(Utf8(after), nullptr, false, true);
    ASSERT_FALSE(read.is_discarded()) << name << ": not JSON after the edit:\n" << Utf8(after);
    // ordered_json keeps members in order and compares them in that order, so this also requires
    // that a new member comes last and the others keep their places.
    EXPECT_EQ(read, reference) << name << "\nbefore:\n"
                               << Utf8(before) << "\nafter:\n"
                               << Utf8(after);
    // Comments outside what was deleted stay, character for character.
    if (edit.action != StructuredAction::Delete && commentsStay) {
        // Must match the texts that Comment() writes. Neither occurs in the generated strings or
        // in the new values, so each hit is a real comment.
        for (const wchar_t* comment : {L"// a note, with \"quotes\"", L"/* a block */"}) {
            std::size_t inBefore = 0, inAfter = 0;
            for (std::size_t at = before.find(comment); at != std::wstring::npos;
                 at = before.find(comment, at + 1))
                ++inBefore;
            for (std::size_t at = after.find(comment); at != std::wstring::npos;
                 at = after.find(comment, at + 1))
                ++inAfter;
            EXPECT_EQ(inAfter, inBefore) << name;
        }
    }
}

TEST(ReferenceParsers, JsonEditsReadAsIntendedByNlohmannJson) {
    const wchar_t* const values[] = {L"8080", L"x \"y\" \\ \u00e9\n\t",
                                     L"{\"a\": [1, {\"b\": null}]}", L"", L"true"};
    for (unsigned seed = 1; seed <= 1500; ++seed) {
        Random random(seed);
        JsonDocumentMaker maker{random, random.Below(2) == 0 ? L"\r\n" : L"\n", {}};
        const std::wstring document = maker.Comment(L"") + maker.Value(0, L"") + maker.lineEnd;
        StructuredEdit edit;
        edit.path = maker.pointers[random.Below(maker.pointers.size())];
        // One case in four asks for a new member, one in four for the place behind the last
        // element, and the other half names a value that exists.
        switch (random.Below(4)) {
            case 0:
                edit.path += L"/new";
                break;
            case 1:
                edit.path += L"/-";
                break;
            default:
                break;
        }
        edit.value = random.Pick(values);
        // The empty value and the one starting with "x" are not JSON. CheckJsonEdit() parses
        // jsonText values with exceptions on, so these two must go in as strings.
        edit.jsonText = random.Below(2) == 0 && !edit.value.empty() && edit.value[0] != L'x';
        edit.action = static_cast<StructuredAction>(random.Below(3));
        CheckJsonEdit(document, edit,
                      "seed " + std::to_string(seed) + " pointer " + Utf8(edit.path));
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace morvane
