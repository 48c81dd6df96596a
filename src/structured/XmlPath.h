// The XML path language of structured rules: an absolute path
// ("/configuration/appSettings/add") or one that begins with "//"; child
// steps by name or "*"; predicates [@a='literal'], [@a], [n] (position) and
// [text()='literal'], several joined by "and" in one bracket; a last step
// "/@name" for an attribute, or none for the element itself (its text, when
// a value is set). An unprefixed name matches the local name in any
// namespace; "{uri}name" matches that namespace exactly. Nothing else is
// accepted: a path outside this language is refused, never half read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "structured/XmlDocument.h"

namespace morvane {

// A name test: "*" (any), a local name in any namespace, or a local name in
// the namespace `uri`.
struct XmlNameTest {
    bool any = false;
    bool exactNamespace = false;
    std::wstring uri;
    std::wstring local;
};

struct XmlCondition {
    enum class Kind { HasAttribute, AttributeEquals, TextEquals, Position };
    Kind kind = Kind::HasAttribute;
    XmlNameTest attribute;
    std::wstring literal;
    std::size_t position = 0;
};

struct XmlStep {
    // The step began with "//": any descendant, not only a child.
    bool descendant = false;
    XmlNameTest name;
    // One entry per bracket, in order; the conditions of a bracket all hold.
    std::vector<std::vector<XmlCondition>> predicates;
};

struct XmlPath {
    std::vector<XmlStep> steps;
    // The path ends in "/@name": it names an attribute of the elements the
    // steps select.
    bool namesAttribute = false;
    XmlNameTest attribute;
};

// Reads `path`. Raises StructuredFailure (InvalidPath, with the offset in
// the path) when it is outside the language.
XmlPath ParseXmlPath(const std::wstring& path);

// The elements of `document` that the steps of `path` select, in document
// order, each once. The first `stepCount` steps only when given (the parents
// that a created element goes into).
std::vector<std::size_t> SelectElements(const XmlDocument& document, const XmlPath& path);
std::vector<std::size_t> SelectElements(const XmlDocument& document, const XmlPath& path,
                                        std::size_t stepCount);

// Whether `test` matches the element's / attribute's name.
bool NameMatches(const XmlDocument& document, const XmlElement& element, const XmlNameTest& test);
bool NameMatches(const XmlDocument& document, const XmlAttribute& attribute,
                 const XmlNameTest& test);

// The attribute of `element` that `test` names (not a namespace
// declaration), or null.
const XmlAttribute* FindAttribute(const XmlDocument& document, const XmlElement& element,
                                  const XmlNameTest& test);

}  // namespace morvane
