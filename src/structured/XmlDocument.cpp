/*
 * Tokenizes an XML text in one pass and answers questions about it by offsets into that text. The
 * document's constructor runs the tokenizer, which fills the shared lists of elements, attributes,
 * namespaces and, when asked, pieces; a failure there raises and leaves no document. For a start
 * tag the attributes are read first, then namespaces are bound, and only then are attributes
 * filtered, because the later steps need what the earlier ones stored. Elements refer to one
 * another by index, so their list may grow while it is being linked. Names and values are cut out
 * or decoded on request.
 */
#include "structured/XmlDocument.h"

#include "structured/StructuredFailure.h"

#include <cwchar>

namespace morvane {

namespace {

constexpr const wchar_t* kXmlNamespace = L"http://www.w3.org/XML/1998/namespace";

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }
bool IsHigh(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Characters XML 1.0 allows, one unit at a time; a surrogate must be one
// half of a pair, which CharLengthAt checks.
bool IsXmlUnit(wchar_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xFFFD && c != 0xFFFE);
}

bool IsValidCodePoint(unsigned long c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Writes one code point as UTF-16; values from 0x10000 up become a surrogate pair. For 0x1F600,
// taking off 0x10000 leaves 0xF600, whose upper bits give 0xD83D and whose low ten bits give
// 0xDE00. The caller must have checked the upper bound of 0x10FFFF.
void AppendCodePoint(std::wstring& out, unsigned long c) {
    if (c < 0x10000) {
        out += static_cast<wchar_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (c >> 10));
        out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
    }
}

// The character a reference at `at` (just after '&', ending before `semi`)
// stands for; false when it names none the system knows.
bool ReferenceValue(const std::wstring& text, std::size_t at, std::size_t semi,
                    unsigned long& value) {
    const std::size_t length = semi - at;
    if (length >= 2 && text[at] == L'#') {
        const bool hex = text[at + 1] == L'x';
        std::size_t i = at + (hex ? 2 : 1);
        if (i == semi) return false;
        value = 0;
        for (; i < semi; ++i) {
            const wchar_t c = text[i];
            unsigned digit = 0;
            if (c >= L'0' && c <= L'9') {
                digit = c - L'0';
            } else if (hex && c >= L'a' && c <= L'f') {
                digit = c - L'a' + 10;
            } else if (hex && c >= L'A' && c <= L'F') {
                digit = c - L'A' + 10;
            } else {
                return false;
            }
            value = value * (hex ? 16 : 10) + digit;
            // Checked after each digit, so a long run of digits is refused before value can
            // overflow: it gets no larger than 0x10FFFF times 16 plus 15.
            if (value > 0x10FFFF) return false;
        }
        return IsValidCodePoint(value);
    }
    static const struct {
        const wchar_t* name;
        wchar_t value;
    } kPredefined[] = {
        {L"lt", L'<'}, {L"gt", L'>'}, {L"amp", L'&'}, {L"apos", L'\''}, {L"quot", L'"'}};
    for (const auto& entity : kPredefined) {
        if (std::wcslen(entity.name) == length && text.compare(at, length, entity.name) == 0) {
            value = entity.value;
            return true;
        }
    }
    return false;
}

}  // namespace

// High surrogates fall in the range up to 0xDBFF, so a name may begin with a character beyond
// 0xFFFF; ReadName then has CharLengthAt check that the low half follows.
bool IsXmlNameStart(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_' || c == L':' ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || c == 0x200C ||
           c == 0x200D || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) ||
           (c >= 0x3001 && c <= 0xDBFF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD);
}

bool IsXmlNameChar(wchar_t c) {
    return IsXmlNameStart(c) || c == L'-' || c == L'.' || (c >= L'0' && c <= L'9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040 || IsLow(c);
}

// Turns the raw units [start, end) into the value they stand for. A line break becomes one LF or,
// in an attribute, one space, as a tab does there. A character written as a reference skips that
// step, so &#10; in an attribute stays a line feed while a typed line break becomes a space.
std::wstring DecodeXmlValue(const std::wstring& text, std::size_t start, std::size_t end,
                            bool attribute) {
    std::wstring out;
    out.reserve(end - start);
    for (std::size_t i = start; i < end; ++i) {
        const wchar_t c = text[i];
        if (c == L'&') {
            const std::size_t semi = text.find(L';', i);
            unsigned long value = 0;
            // The ';' must lie before end, since the search runs on through the whole text. An '&'
            // that begins no known reference is kept as an ordinary character instead of raising;
            // the tokenizer has its own strict check in ReadReference.
            if (semi != std::wstring::npos && semi < end &&
                ReferenceValue(text, i + 1, semi, value)) {
                AppendCodePoint(out, value);
                i = semi;
                continue;
            }
            out += c;
        } else if (c == L'\r') {
            if (i + 1 < end && text[i + 1] == L'\n') ++i;
            out += attribute ? L' ' : L'\n';
        } else if (attribute && (c == L'\n' || c == L'\t')) {
            out += L' ';
        } else {
            out += c;
        }
    }
    return out;
}

// One pass over the text, from the first unit to the last.
class XmlTokenizer {
  public:
    XmlTokenizer(XmlDocument& document)
        : doc_(document), text_(document.text_), size_(document.text_.size()) {}

    void Run() {
        // The order fixes two indices that Resolve returns as plain numbers: 0 for no namespace
        // and 1 for the xml prefix. Nothing may be added before these two.
        doc_.namespaces_.push_back(std::wstring());
        doc_.namespaces_.push_back(kXmlNamespace);
        // A byte order mark is stepped over, not cut off, so offsets keep counting from the start
        // of the text.
        if (size_ > 0 && text_[0] == 0xFEFF) at_ = 1;
        // The space tells a declaration from a processing instruction whose target only begins
        // with xml, such as xml-stylesheet; that one is left to ReadMisc.
        if (StartsWith(L"<?xml") && at_ + 5 < size_ && IsSpace(text_[at_ + 5])) {
            ReadProcessingInstruction(true);
        }
        ReadMisc(true);
        if (at_ >= size_ || text_[at_] != L'<') Fail(at_, L"the document has no root element");
        ReadElement();
        ReadMisc(false);
        if (at_ < size_)
            Fail(at_, L"only comments and processing instructions may follow the root element");
    }

  private:
    [[noreturn]] void Fail(std::size_t at, const wchar_t* reason,
                           StructuredFault fault = StructuredFault::NotWellFormed) const {
        throw StructuredFailure{fault, at, reason};
    }

    bool StartsWith(const wchar_t* literal) const {
        const std::size_t length = std::wcslen(literal);
        return at_ + length <= size_ && text_.compare(at_, length, literal) == 0;
    }

    // The length of the XML character at `at` (2 for a surrogate pair);
    // fails on a unit XML does not allow.
    std::size_t CharLengthAt(std::size_t at) const {
        const wchar_t c = text_[at];
        // Callers advance by the returned length, so a pair is stepped over as one and its low
        // half is not judged alone.
        if (IsHigh(c)) {
            if (at + 1 < size_ && IsLow(text_[at + 1])) return 2;
            Fail(at, L"a character is not allowed in XML");
        }
        if (IsLow(c) || !IsXmlUnit(c)) Fail(at, L"a character is not allowed in XML");
        return 1;
    }

    void AddPiece(XmlPieceKind kind, std::size_t start) {
        if (!doc_.recordsPieces_) return;
        if (kind == XmlPieceKind::Text && !doc_.pieces_.empty() &&
            doc_.pieces_.back().kind == XmlPieceKind::Text && doc_.pieces_.back().end == start) {
            doc_.pieces_.back().end = at_;
            return;
        }
        doc_.pieces_.push_back(XmlPiece{kind, start, at_});
    }

    void SkipSpace() {
        while (at_ < size_ && IsSpace(text_[at_])) ++at_;
    }

    // Whitespace, comments and processing instructions outside the root;
    // before it also the one DOCTYPE.
    void ReadMisc(bool beforeRoot) {
        bool doctypeSeen = false;
        while (at_ < size_) {
            const std::size_t start = at_;
            if (IsSpace(text_[at_])) {
                SkipSpace();
                AddPiece(XmlPieceKind::Text, start);
            } else if (StartsWith(L"<!--")) {
                ReadComment();
            } else if (StartsWith(L"<?")) {
                ReadProcessingInstruction(false);
            } else if (beforeRoot && StartsWith(L"<!DOCTYPE")) {
                if (doctypeSeen) Fail(at_, L"a second DOCTYPE");
                doctypeSeen = true;
                ReadDoctype();
            } else if (beforeRoot && text_[at_] == L'<' && at_ + 1 < size_ &&
                       text_[at_ + 1] != L'!' && text_[at_ + 1] != L'/') {
                return;
            } else {
                Fail(at_, beforeRoot ? L"text or markup before the root element"
                                     : L"text or markup after the root element");
            }
        }
    }

    void ReadComment() {
        const std::size_t start = at_;
        at_ += 4;
        for (;;) {
            if (at_ >= size_) Fail(start, L"a comment does not end");
            // XML allows "--" in a comment only as part of its end, so a comment that closes with
            // three hyphens is refused as well.
            if (text_[at_] == L'-' && at_ + 1 < size_ && text_[at_ + 1] == L'-') {
                if (at_ + 2 < size_ && text_[at_ + 2] == L'>') {
                    at_ += 3;
                    break;
                }
                Fail(at_, L"\"--\" inside a comment");
            }
            at_ += CharLengthAt(at_);
        }
        AddPiece(XmlPieceKind::Comment, start);
    }

    // A name at at_; fails when none begins there.
    std::size_t ReadName() {
        const std::size_t start = at_;
        if (at_ >= size_ || !IsXmlNameStart(text_[at_])) Fail(at_, L"a name was expected");
        at_ += CharLengthAt(at_);
        while (at_ < size_ && IsXmlNameChar(text_[at_])) {
            at_ += IsHigh(text_[at_]) ? CharLengthAt(at_) : 1;
        }
        return start;
    }

    void ReadProcessingInstruction(bool declaration) {
        const std::size_t start = at_;
        at_ += 2;
        const std::size_t target = ReadName();
        const std::size_t targetLength = at_ - target;
        // Setting bit 0x20 folds ASCII capitals, so XML and Xml are reserved as well as xml. The
        // exact length leaves longer targets alone.
        if (!declaration && targetLength == 3 && (text_[target] | 0x20) == L'x' &&
            (text_[target + 1] | 0x20) == L'm' && (text_[target + 2] | 0x20) == L'l') {
            Fail(start, L"an XML declaration that is not at the start of the document");
        }
        if (at_ < size_ && !IsSpace(text_[at_]) && !StartsWith(L"?>")) {
            Fail(at_, L"a processing instruction's target is not followed by a space");
        }
        const std::size_t body = at_;
        for (;;) {
            if (at_ >= size_) Fail(start, L"a processing instruction does not end");
            if (StartsWith(L"?>")) break;
            at_ += CharLengthAt(at_);
        }
        // at_ stands on the closing mark here, so a match at or past it lies outside the
        // declaration. A search that finds nothing gives npos, which is larger than at_ and fails
        // the same test.
        if (declaration && text_.find(L"version", body) >= at_) {
            Fail(start, L"the XML declaration has no version");
        }
        at_ += 2;
        AddPiece(declaration ? XmlPieceKind::Declaration : XmlPieceKind::ProcessingInstruction,
                 start);
    }

    // A quoted literal at at_ (system or public identifier, entity value).
    void SkipQuoted() {
        const wchar_t quote = text_[at_];
        const std::size_t close = text_.find(quote, at_ + 1);
        if (close == std::wstring::npos) Fail(at_, L"a quoted literal does not end");
        // The loop has no body: CharLengthAt is called for its check, which raises on a character
        // XML does not allow.
        for (std::size_t i = at_ + 1; i < close; i += CharLengthAt(i)) {
        }
        at_ = close + 1;
    }

    // The DOCTYPE, its internal subset read only as far as to find its end
    // and whether it declares an entity.
    void ReadDoctype() {
        const std::size_t start = at_;
        at_ += 9;
        if (at_ >= size_ || !IsSpace(text_[at_])) Fail(at_, L"DOCTYPE is not followed by a space");
        SkipSpace();
        ReadName();
        for (;;) {
            if (at_ >= size_) Fail(start, L"the DOCTYPE does not end");
            const wchar_t c = text_[at_];
            if (c == L'>') break;
            if (c == L'"' || c == L'\'') {
                SkipQuoted();
            } else if (c == L'[') {
                ++at_;
                ReadInternalSubset(start);
            } else {
                at_ += CharLengthAt(at_);
            }
        }
        ++at_;
        AddPiece(XmlPieceKind::Doctype, start);
    }

    void ReadInternalSubset(std::size_t doctype) {
        for (;;) {
            if (at_ >= size_) Fail(doctype, L"the DOCTYPE's internal subset does not end");
            const wchar_t c = text_[at_];
            if (c == L']') {
                ++at_;
                return;
            }
            if (StartsWith(L"<!--")) {
                // ReadComment may add a piece, but this text will lie within the single DOCTYPE
                // piece added at its end. Cutting the list back to its saved size keeps pieces
                // from overlapping; the processing instruction below is treated alike.
                const std::size_t saved = doc_.pieces_.size();
                ReadComment();
                doc_.pieces_.resize(saved);
            } else if (StartsWith(L"<?")) {
                const std::size_t saved = doc_.pieces_.size();
                ReadProcessingInstruction(false);
                doc_.pieces_.resize(saved);
            } else if (StartsWith(L"<!ENTITY")) {
                Fail(at_, L"the DTD declares an entity", StructuredFault::DeclaresEntities);
            } else if (c == L'"' || c == L'\'') {
                SkipQuoted();
            } else if (c == L'%') {
                // A parameter entity reference can bring in declarations of
                // any kind from outside.
                Fail(at_, L"the DTD refers to a parameter entity",
                     StructuredFault::DeclaresEntities);
            } else {
                at_ += CharLengthAt(at_);
            }
        }
    }

    // A reference at at_ ('&'); fails when it is not one the system knows.
    void ReadReference() {
        const std::size_t semi = text_.find(L';', at_);
        unsigned long value = 0;
        // DTDs that declare entities are refused, so only the five predefined names and character
        // references can resolve here. The 40-unit limit also refuses a stray '&' whose next ';'
        // happens to stand far off.
        if (semi == std::wstring::npos || semi - at_ > 40 ||
            !ReferenceValue(text_, at_ + 1, semi, value)) {
            Fail(at_, L"a reference to an undeclared entity, or a malformed reference");
        }
        at_ = semi + 1;
    }

    // Gives equal URIs one index, so that namespaces can be compared as numbers. An empty URI
    // finds entry 0, which makes an empty xmlns value cancel an inherited default namespace.
    std::size_t NamespaceIndex(const std::wstring& uri) {
        for (std::size_t i = 0; i < doc_.namespaces_.size(); ++i) {
            if (doc_.namespaces_[i] == uri) return i;
        }
        doc_.namespaces_.push_back(uri);
        return doc_.namespaces_.size() - 1;
    }

    struct Binding {
        std::size_t prefixStart;
        std::size_t prefixLength;  // 0: the default namespace
        std::size_t ns;
    };

    // The namespace a prefix [start, start + length) is bound to; 0 when it
    // is bound to none (the name then matches by its local name alone).
    std::size_t Resolve(std::size_t start, std::size_t length) const {
        if (length == 3 && text_.compare(start, 3, L"xml") == 0) return 1;
        // Searched from the newest binding back, so an inner declaration hides an outer one of the
        // same prefix. With length 0 the comparison is of two empty ranges, and the newest default
        // namespace is found.
        for (std::size_t i = bindings_.size(); i-- > 0;) {
            const Binding& b = bindings_[i];
            if (b.prefixLength == length &&
                text_.compare(b.prefixStart, length, text_, start, length) == 0) {
                return b.ns;
            }
        }
        return 0;
    }

    std::size_t LocalStartOf(std::size_t nameStart, std::size_t nameEnd) const {
        for (std::size_t i = nameStart; i < nameEnd; ++i) {
            if (text_[i] == L':') return i + 1;
        }
        return nameStart;
    }

    void ReadAttributes(XmlElement& element) {
        // The element's attributes form one run at the end of the shared list, described by this
        // index and the count. No other element may add attributes until this tag is finished.
        element.firstAttribute = doc_.attributes_.size();
        for (;;) {
            const std::size_t spaceStart = at_;
            SkipSpace();
            if (at_ >= size_) Fail(element.start, L"a start tag does not end");
            // Stops on the closing mark without reading it, since ReadElement needs it to tell an
            // empty tag from a start tag. Testing this before the whitespace rule lets a tag end
            // right after a name or value.
            if (text_[at_] == L'>' || StartsWith(L"/>")) return;
            if (at_ == spaceStart) Fail(at_, L"attributes must be separated by whitespace");
            XmlAttribute attribute;
            // The range begins at the whitespace before the name, so it covers the separator
            // together with the attribute.
            attribute.start = spaceStart;
            attribute.nameStart = ReadName();
            attribute.nameEnd = at_;
            attribute.localStart = LocalStartOf(attribute.nameStart, attribute.nameEnd);
            SkipSpace();
            if (at_ >= size_ || text_[at_] != L'=') Fail(at_, L"an attribute has no value");
            ++at_;
            SkipSpace();
            if (at_ >= size_ || (text_[at_] != L'"' && text_[at_] != L'\'')) {
                Fail(at_, L"an attribute's value is not quoted");
            }
            attribute.quote = text_[at_++];
            attribute.valueStart = at_;
            for (;;) {
                if (at_ >= size_) Fail(attribute.valueStart, L"an attribute's value does not end");
                const wchar_t c = text_[at_];
                if (c == attribute.quote) break;
                if (c == L'<') Fail(at_, L"'<' in an attribute's value");
                if (c == L'&') {
                    ReadReference();
                } else {
                    at_ += CharLengthAt(at_);
                }
            }
            attribute.valueEnd = at_++;
            // Names are compared as written, prefix included, against the attributes of this tag
            // alone. This has to happen before KeepNamedAttributes, or a duplicate of a dropped
            // attribute would go unnoticed.
            for (std::size_t i = element.firstAttribute; i < doc_.attributes_.size(); ++i) {
                const XmlAttribute& other = doc_.attributes_[i];
                if (other.nameEnd - other.nameStart == attribute.nameEnd - attribute.nameStart &&
                    text_.compare(other.nameStart, other.nameEnd - other.nameStart, text_,
                                  attribute.nameStart,
                                  attribute.nameEnd - attribute.nameStart) == 0) {
                    Fail(attribute.nameStart, L"an attribute appears twice in one tag");
                }
            }
            doc_.attributes_.push_back(attribute);
            ++element.attributeCount;
        }
    }

    // Binds the namespaces the element's attributes declare, then resolves
    // the element's and its attributes' names.
    void BindNamespaces(XmlElement& element) {
        // Two passes are needed because a declaration applies to its whole tag: an attribute or
        // the element itself may use a prefix that is declared further right in the same tag.
        for (std::size_t i = 0; i < element.attributeCount; ++i) {
            XmlAttribute& a = doc_.attributes_[element.firstAttribute + i];
            const std::size_t length = a.nameEnd - a.nameStart;
            const bool isDefault = length == 5 && text_.compare(a.nameStart, 5, L"xmlns") == 0;
            const bool isPrefixed = length > 6 && text_.compare(a.nameStart, 6, L"xmlns:") == 0;
            if (!isDefault && !isPrefixed) continue;
            a.declaresNamespace = true;
            const std::size_t ns =
                NamespaceIndex(DecodeXmlValue(text_, a.valueStart, a.valueEnd, true));
            bindings_.push_back(isDefault ? Binding{a.nameStart, 0, ns}
                                          : Binding{a.nameStart + 6, length - 6, ns});
        }
        // This length includes the colon. For p:item with the '<' at offset 0, localStart is 3, so
        // prefix is 2 and the lookup uses length 1. Without a prefix it is 0 and the default
        // namespace is looked up.
        const std::size_t prefix = element.localStart - element.start - 1;
        element.ns = Resolve(element.start + 1, prefix > 0 ? prefix - 1 : 0);
        element.defaultNs = Resolve(element.start + 1, 0);
        for (std::size_t i = 0; i < element.attributeCount; ++i) {
            XmlAttribute& a = doc_.attributes_[element.firstAttribute + i];
            // An attribute without a prefix is in no namespace.
            if (a.localStart != a.nameStart && !a.declaresNamespace) {
                a.ns = Resolve(a.nameStart, a.localStart - a.nameStart - 1);
            }
        }
    }

    // Matches by local name, whatever the prefix; namespace declarations are turned away first, so
    // asking for a name does not keep an xmlns attribute. The list of names must not be null,
    // which the caller checks.
    bool IsNamed(const XmlAttribute& a) const {
        if (a.declaresNamespace) return false;
        const std::size_t length = a.nameEnd - a.localStart;
        for (const std::wstring& name : *doc_.attributeNames_) {
            if (name.size() == length && text_.compare(a.localStart, length, name) == 0)
                return true;
        }
        return false;
    }

    // Drops the element's attributes that the document does not keep, once
    // they have been checked and their namespaces bound.
    void KeepNamedAttributes(XmlElement& element) {
        if (doc_.attributeNames_ == nullptr) return;
        std::vector<XmlAttribute>& attributes = doc_.attributes_;
        // Kept attributes are moved down over dropped ones in their order. Cutting the list short
        // afterwards is right only because this element's attributes are the last in it.
        std::size_t kept = element.firstAttribute;
        for (std::size_t i = element.firstAttribute; i < attributes.size(); ++i) {
            if (IsNamed(attributes[i])) attributes[kept++] = attributes[i];
        }
        attributes.resize(kept);
        element.attributeCount = kept - element.firstAttribute;
    }

    // Joins an element to its parent by index, as references would not survive growth of the list.
    // Keeping lastChild lets a new child be appended without walking its siblings.
    void Link(std::size_t index, std::size_t parent) {
        XmlElement& element = doc_.elements_[index];
        element.parent = parent;
        if (parent == kNoXmlNode) return;
        XmlElement& p = doc_.elements_[parent];
        if (p.lastChild == kNoXmlNode) {
            p.firstChild = index;
        } else {
            doc_.elements_[p.lastChild].nextSibling = index;
        }
        p.lastChild = index;
    }

    // The root element and everything in it, without recursion: a stack of
    // the open elements.
    void ReadElement() {
        std::vector<std::size_t> open;
        std::vector<std::size_t> scopes;  // bindings_.size() at each open element
        // Run enters with at_ on the '<' of a start tag, so the first pass reads the root's tag,
        // and open is non-empty in each later pass. That makes open.back() valid in the branches
        // below, and the test at the loop's end does the same for text_[at_].
        do {
            const std::size_t start = at_;
            if (StartsWith(L"</")) {
                const std::size_t index = open.back();
                at_ += 2;
                const std::size_t nameStart = ReadName();
                XmlElement& element = doc_.elements_[index];
                // start is the offset of the '<', which the name does not include. The end tag
                // must repeat the name as spelled; another prefix for the same namespace does not
                // match.
                const std::size_t length = element.nameEnd - element.start - 1;
                if (at_ - nameStart != length ||
                    text_.compare(nameStart, length, text_, element.start + 1, length) != 0) {
                    Fail(start, L"an end tag does not match its start tag");
                }
                SkipSpace();
                if (at_ >= size_ || text_[at_] != L'>')
                    Fail(at_, L"an end tag does not end with '>'");
                ++at_;
                element.endTagStart = start;
                element.end = at_;
                AddPiece(XmlPieceKind::EndTag, start);
                open.pop_back();
                bindings_.resize(scopes.back());
                scopes.pop_back();
            } else if (StartsWith(L"<!--") || StartsWith(L"<?")) {
                if (StartsWith(L"<!--")) {
                    ReadComment();
                } else {
                    ReadProcessingInstruction(false);
                }
                // A CDATA section does not set this, since it is character data; a comment or
                // processing instruction does, and HoldsTextOnly then answers false.
                doc_.elements_[open.back()].hasMarkup = true;
            } else if (StartsWith(L"<![CDATA[")) {
                at_ += 9;
                for (;;) {
                    if (at_ >= size_) Fail(start, L"a CDATA section does not end");
                    if (StartsWith(L"]]>")) break;
                    at_ += CharLengthAt(at_);
                }
                at_ += 3;
                AddPiece(XmlPieceKind::CData, start);
            } else if (text_[at_] == L'<') {
                // open does not yet count the new element: with 199 open the 200th is accepted,
                // and with 200 open the next is refused, even if its tag is empty.
                if (open.size() >= kMaxStructuredDepth) {
                    Fail(start, L"elements nest too deep", StructuredFault::TooDeep);
                }
                if (at_ + 1 < size_ && text_[at_ + 1] == L'!')
                    Fail(at_, L"markup is not allowed here");
                XmlElement element;
                element.start = at_++;
                ReadName();
                element.nameEnd = at_;
                element.localStart = LocalStartOf(element.start + 1, element.nameEnd);
                ReadAttributes(element);
                // Recorded before the tag's own declarations are bound, so that cutting bindings_
                // back to this size when the element ends removes exactly those.
                scopes.push_back(bindings_.size());
                BindNamespaces(element);
                KeepNamedAttributes(element);
                const std::size_t index = doc_.elements_.size();
                doc_.elements_.push_back(element);
                Link(index, open.empty() ? kNoXmlNode : open.back());
                // The element was copied into the list, so the remaining fields must be set on
                // that copy and not on the local one.
                XmlElement& added = doc_.elements_[index];
                if (text_[at_] == L'/') {
                    added.empty = true;
                    // An empty tag has no end tag, so its '/' stands in for one. For a tag of four
                    // units at offset 0, with a one-letter name, endTagStart is 2 while
                    // startTagEnd and end are both 4.
                    added.endTagStart = at_;
                    at_ += 2;
                    added.startTagEnd = added.end = at_;
                    AddPiece(XmlPieceKind::EmptyTag, start);
                    bindings_.resize(scopes.back());
                    scopes.pop_back();
                } else {
                    added.startTagEnd = ++at_;
                    AddPiece(XmlPieceKind::StartTag, start);
                    open.push_back(index);
                }
            } else {
                ReadText();
            }
            if (!open.empty() && at_ >= size_) {
                Fail(doc_.elements_[open.back()].start, L"an element is not closed");
            }
        } while (!open.empty());
    }

    void ReadText() {
        const std::size_t start = at_;
        while (at_ < size_ && text_[at_] != L'<') {
            const wchar_t c = text_[at_];
            if (c == L'&') {
                ReadReference();
            } else if (c == L']' && StartsWith(L"]]>")) {
                Fail(at_, L"\"]]>\" in text");
            } else {
                at_ += CharLengthAt(at_);
            }
        }
        AddPiece(XmlPieceKind::Text, start);
    }

    XmlDocument& doc_;
    const std::wstring& text_;
    const std::size_t size_;
    // The next unit to read. A reader of one construct leaves it just past that construct, and
    // AddPiece takes it as the piece's end.
    std::size_t at_ = 0;
    std::vector<Binding> bindings_;
};

// Tokenizes at once, so a constructed document has been read to its end without a failure. With
// attributeNames null all attributes are kept; otherwise those with other local names are checked,
// then dropped, and cannot be found later.
XmlDocument::XmlDocument(const std::wstring& text, XmlPieces pieces,
                         const std::vector<std::wstring>* attributeNames)
    : text_(text), recordsPieces_(pieces == XmlPieces::Recorded), attributeNames_(attributeNames) {
    XmlTokenizer tokenizer(*this);
    tokenizer.Run();
}

std::wstring XmlDocument::QualifiedName(const XmlElement& element) const {
    return text_.substr(element.start + 1, element.nameEnd - element.start - 1);
}

std::wstring XmlDocument::QualifiedName(const XmlAttribute& attribute) const {
    return text_.substr(attribute.nameStart, attribute.nameEnd - attribute.nameStart);
}

bool XmlDocument::LocalNameIs(const XmlElement& element, const std::wstring& name) const {
    return element.nameEnd - element.localStart == name.size() &&
           text_.compare(element.localStart, name.size(), name) == 0;
}

bool XmlDocument::LocalNameIs(const XmlAttribute& attribute, const std::wstring& name) const {
    return attribute.nameEnd - attribute.localStart == name.size() &&
           text_.compare(attribute.localStart, name.size(), name) == 0;
}

std::wstring XmlDocument::Value(const XmlAttribute& attribute) const {
    return DecodeXmlValue(text_, attribute.valueStart, attribute.valueEnd, true);
}

// Child elements, comments and processing instructions rule an element out; CDATA does not, and an
// element with nothing in it qualifies.
bool XmlDocument::HoldsTextOnly(const XmlElement& element) const {
    return element.firstChild == kNoXmlNode && !element.hasMarkup;
}

// What lies outside CDATA is decoded as character data, so the tags of a child element would come
// out as text; the result is the element's text only where HoldsTextOnly is true. For x&lt;
// followed by a CDATA section holding &lt; the first reference is decoded to '<' and the second
// stays four characters.
std::wstring XmlDocument::TextOf(const XmlElement& element) const {
    // In an empty tag endTagStart lies before startTagEnd, so there is no content range to read.
    if (element.empty) return std::wstring();
    std::wstring out;
    // Character data is decoded; CDATA sections are taken as they stand.
    std::size_t at = element.startTagEnd;
    const std::size_t end = element.endTagStart;
    while (at < end) {
        const std::size_t cdata = text_.find(L"<![CDATA[", at);
        // The search may find a section that belongs to a later element, or nothing; either gives
        // an offset not below end, and the rest is then plain character data.
        const std::size_t stop = cdata < end ? cdata : end;
        out += DecodeXmlValue(text_, at, stop, false);
        if (stop == end) break;
        const std::size_t close = text_.find(L"]]>", stop + 9);
        for (std::size_t i = stop + 9; i < close; ++i) {
            // In CR LF the CR is dropped and the LF is copied on the next step; a lone CR becomes
            // LF.
            if (text_[i] != L'\r') {
                out += text_[i];
            } else if (i + 1 >= close || text_[i + 1] != L'\n') {
                out += L'\n';
            }
        }
        at = close + 3;
    }
    return out;
}

}  // namespace morvane
