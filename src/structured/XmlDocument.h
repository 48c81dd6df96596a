// An XML document's text as a tokenizer of this system reads it: where every
// piece sits (the declaration, processing instructions, comments, the
// DOCTYPE, tags, text and CDATA sections), and the elements with their
// attributes, each attribute's value with its quote character, and the
// namespace each name is in. Nothing is copied or expanded: every name and
// value is a span of the text, decoded only when asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace morvane {

enum class XmlPieceKind : std::uint8_t {
    Declaration,  // <?xml ...?> at the very start
    ProcessingInstruction,
    Comment,
    Doctype,
    StartTag,
    EmptyTag,  // <a/>
    EndTag,
    Text,  // character data and references, whitespace included
    CData,
};

struct XmlPiece {
    XmlPieceKind kind;
    std::size_t start;
    std::size_t end;
};

constexpr std::size_t kNoXmlNode = static_cast<std::size_t>(-1);

struct XmlAttribute {
    // The whitespace before the name begins here.
    std::size_t start = 0;
    std::size_t nameStart = 0;
    std::size_t nameEnd = 0;
    // The value's units between its quotes, and the quote (' or ").
    std::size_t valueStart = 0;
    std::size_t valueEnd = 0;
    wchar_t quote = L'"';
    // Where the local name begins (after a prefix and its colon).
    std::size_t localStart = 0;
    // Index in XmlDocument::Namespaces; 0 is no namespace.
    std::size_t ns = 0;
    // xmlns or xmlns:p: a namespace declaration, not an attribute a path
    // can name.
    bool declaresNamespace = false;
};

struct XmlElement {
    std::size_t start = 0;  // '<'
    std::size_t nameEnd = 0;
    std::size_t localStart = 0;
    // Just after the start tag's '>'.
    std::size_t startTagEnd = 0;
    // Where the end tag begins ("</"); for an empty element, where "/>"
    // begins.
    std::size_t endTagStart = 0;
    // Just after the end tag's '>' (the start tag's for an empty element).
    std::size_t end = 0;
    std::size_t parent = kNoXmlNode;
    std::size_t firstChild = kNoXmlNode;
    std::size_t lastChild = kNoXmlNode;
    std::size_t nextSibling = kNoXmlNode;
    // Attributes [firstAttribute, firstAttribute + attributeCount) of
    // XmlDocument::Attributes.
    std::size_t firstAttribute = 0;
    std::size_t attributeCount = 0;
    std::size_t ns = 0;
    // The default namespace in scope inside the element.
    std::size_t defaultNs = 0;
    // <a/>; kept beside hasMarkup, so that a large document's many elements
    // take no more room than they need.
    bool empty = false;
    // The content holds a comment or a processing instruction.
    bool hasMarkup = false;
};

// Whether a document keeps the list of its pieces. An edit needs only the
// elements and attributes; a large document's pieces would cost it memory and
// time for nothing.
enum class XmlPieces : std::uint8_t { Recorded, Skipped };

class XmlDocument {
  public:
    // Reads `text` (decoded, a leading U+FEFF allowed) as a well-formed XML
    // document. Raises StructuredFailure: NotWellFormed with the offset of
    // the first fault, DeclaresEntities for a DOCTYPE whose internal subset
    // declares an entity, TooDeep past kMaxStructuredDepth. Only the five
    // predefined entities and character references are understood; any
    // other entity reference is refused as undeclared. `text` must outlive
    // the document and stay as it is. With XmlPieces::Skipped, Pieces() is
    // empty. With `attributeNames`, Attributes() holds only the attributes
    // whose local name is one of them (namespace declarations never), each
    // element's attributeCount counting those alone; the document is read
    // and checked as a whole all the same.
    explicit XmlDocument(const std::wstring& text, XmlPieces pieces = XmlPieces::Recorded,
                         const std::vector<std::wstring>* attributeNames = nullptr);

    const std::wstring& Text() const { return text_; }
    // Every piece, in order; together they cover the text from the first
    // unit after a leading U+FEFF to its end, with whitespace outside the
    // root element as Text pieces.
    const std::vector<XmlPiece>& Pieces() const { return pieces_; }
    // Elements in document order (of their start tags); the root is 0.
    const std::vector<XmlElement>& Elements() const { return elements_; }
    const std::vector<XmlAttribute>& Attributes() const { return attributes_; }
    // Namespace URIs as declared (their values undecoded spans are decoded
    // here); [0] is the empty text, no namespace.
    const std::vector<std::wstring>& Namespaces() const { return namespaces_; }

    std::wstring QualifiedName(const XmlElement& element) const;
    std::wstring QualifiedName(const XmlAttribute& attribute) const;
    // Whether the local name is `name`.
    bool LocalNameIs(const XmlElement& element, const std::wstring& name) const;
    bool LocalNameIs(const XmlAttribute& attribute, const std::wstring& name) const;
    // The attribute's value as a parser reports it: references replaced,
    // line ends and whitespace characters as single spaces.
    std::wstring Value(const XmlAttribute& attribute) const;
    // Whether the element's content is character data alone (references
    // and CDATA sections included, no element, comment or processing
    // instruction).
    bool HoldsTextOnly(const XmlElement& element) const;
    // The content of a text-only element as a parser reports it.
    std::wstring TextOf(const XmlElement& element) const;

  private:
    friend class XmlTokenizer;
    const std::wstring& text_;
    const bool recordsPieces_;
    const std::vector<std::wstring>* attributeNames_;
    std::vector<XmlPiece> pieces_;
    std::vector<XmlElement> elements_;
    std::vector<XmlAttribute> attributes_;
    std::vector<std::wstring> namespaces_;
};

// `value` decoded from XML text or an attribute value (`attribute`):
// references replaced, line ends normalized. The references must be valid.
std::wstring DecodeXmlValue(const std::wstring& text, std::size_t start, std::size_t end,
                            bool attribute);

// Whether `c` can begin an XML name / go on one (a surrogate counts as a
// letter: pairs are checked where names are read).
bool IsXmlNameStart(wchar_t c);
bool IsXmlNameChar(wchar_t c);

}  // namespace morvane
