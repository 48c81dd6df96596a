/*
 * Edits an XML text in place by computing text replacements and leaving the rest of it as written.
 * EditXml parses the path and checks the new value, then an XmlEditor reads the text into a
 * document, selects the matching elements and turns each into splices: a span of the original text
 * and what replaces it. Offsets in a splice refer to the unedited text, so the text must not
 * change until the editor is done; ApplySplices then makes the changes together. A request the
 * editor refuses is thrown before that step and leaves the text as it was.
 */
#include "structured/XmlEdit.h"

#include "structured/StructuredFailure.h"
#include "structured/XmlDocument.h"
#include "structured/XmlPath.h"

#include <optional>
#include <vector>

namespace morvane {

namespace {

// These four are the whitespace characters of XML; any other Unicode space, such as U+00A0, is
// content and must not be skipped or removed as layout.
bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

// `at` is an offset in the unedited text. This is thrown while splices are still being collected,
// so matches already handled have changed nothing either.
[[noreturn]] void CannotEdit(std::size_t at, const wchar_t* reason) {
    throw StructuredFailure{StructuredFault::CannotEdit, at, reason};
}

// The local names of the attributes the path reads or edits: an edit needs
// no other attribute of the document. None when a step names any attribute.
std::optional<std::vector<std::wstring>> AttributeNamesOf(const XmlPath& path) {
    // An attribute the document leaves out looks absent to whatever searches it. A name missed
    // here would make a condition fail, or make Create write an attribute the tag already has, so
    // a new kind of condition that reads an attribute must be added below too.
    std::vector<std::wstring> names;
    const auto add = [&](const XmlNameTest& test) {
        if (test.any) return false;
        names.push_back(test.local);
        return true;
    };
    if (path.namesAttribute && !add(path.attribute)) return std::nullopt;
    for (const XmlStep& step : path.steps) {
        for (const std::vector<XmlCondition>& predicate : step.predicates) {
            for (const XmlCondition& condition : predicate) {
                const bool namesAttribute = condition.kind == XmlCondition::Kind::HasAttribute ||
                                            condition.kind == XmlCondition::Kind::AttributeEquals;
                if (namesAttribute && !add(condition.attribute)) return std::nullopt;
            }
        }
    }
    // An empty list differs from nullopt: with it the document keeps no attributes at all, while
    // nullopt makes the editor pass a null pointer and the document keeps them all.
    return names;
}

class XmlEditor {
  public:
    // The whole text is read and checked here, so text that is not well-formed raises its failure
    // before anything is selected.
    XmlEditor(const std::wstring& text, const StructuredEdit& edit, const XmlPath& path)
        : text_(text),
          edit_(edit),
          path_(path),
          names_(AttributeNamesOf(path)),
          doc_(text, XmlPieces::Skipped, names_ ? &*names_ : nullptr) {}

    std::vector<Splice> Splices() {
        std::vector<std::size_t> matches = SelectElements(doc_, path_);
        if (edit_.firstOnly && matches.size() > 1)
            matches.erase(matches.begin() + 1, matches.end());
        std::vector<Splice> splices;
        splices.reserve(matches.size());
        if (edit_.action == StructuredAction::Delete) {
            for (const std::size_t index : matches) Delete(index, splices);
            return splices;
        }
        for (const std::size_t index : matches) Set(index, splices);
        // Creating an element is the fallback for a path that matched nothing. If the element
        // exists and just lacks the attribute, Set has already added it above, and no second
        // element is made.
        if (splices.empty() && matches.empty() && edit_.action == StructuredAction::Create) {
            // Leaving out the last step selects the elements that could hold the new one. For
            // /r/a/b these are the elements /r/a matches, and each of them gets a child b, or just
            // the first with firstOnly.
            std::vector<std::size_t> parents = SelectElements(doc_, path_, path_.steps.size() - 1);
            if (path_.steps.size() == 1) parents.clear();  // the root is never created
            if (edit_.firstOnly && parents.size() > 1)
                parents.erase(parents.begin() + 1, parents.end());
            for (const std::size_t parent : parents) CreateChild(parent, splices);
        }
        return splices;
    }

  private:
    const XmlElement& ElementAt(std::size_t index) const { return doc_.Elements()[index]; }

    // The start of the whitespace just before `at`.
    std::size_t SpaceBefore(std::size_t at) const {
        while (at > 0 && IsSpace(text_[at - 1])) --at;
        return at;
    }

    void Delete(std::size_t index, std::vector<Splice>& splices) const {
        const XmlElement& element = ElementAt(index);
        if (path_.namesAttribute) {
            const XmlAttribute* a = FindAttribute(doc_, element, path_.attribute);
            // The span runs from the whitespace before the name to just past the closing quote. In
            // <a x="1" y="2"> deleting x removes offsets 2 to 8 and leaves <a y="2">, with one
            // separator still in place.
            if (a != nullptr) splices.push_back({a->start, a->valueEnd + 1, std::wstring()});
            return;
        }
        // A well-formed document needs its root. The check also guards the lookup that follows,
        // since kNoXmlNode is not an index into the elements.
        if (element.parent == kNoXmlNode)
            CannotEdit(element.start, L"the root element cannot be deleted");
        const XmlElement& parent = ElementAt(element.parent);
        // The whitespace before the element goes with it and what follows stays, so an element on
        // a line of its own leaves no blank line behind.
        std::size_t from = SpaceBefore(element.start);
        if (from < parent.startTagEnd) from = parent.startTagEnd;
        splices.push_back({from, element.end, std::wstring()});
    }

    void SetText(const XmlElement& element, std::vector<Splice>& splices) const {
        if (!doc_.HoldsTextOnly(element)) {
            CannotEdit(element.start,
                       L"the element holds elements, comments or processing instructions, not "
                       L"text alone");
        }
        // This case must come before those below: in an empty element endTagStart is where "/>"
        // begins and startTagEnd lies after it, so the two do not enclose any content.
        if (element.empty) {
            // <a/> becomes <a>value</a>; whatever stood between the name or
            // the last attribute and "/>" goes.
            const std::size_t from = AfterNameAndAttributes(element);
            splices.push_back(
                {from, element.end,
                 L">" + EscapeXmlText(edit_.value) + L"</" + doc_.QualifiedName(element) + L">"});
            return;
        }
        // Content that is one CDATA section alone keeps being one.
        if (IsOneCDataSection(element) && edit_.value.find(L"]]>") == std::wstring::npos &&
            edit_.value.find(L'\r') == std::wstring::npos) {
            // The 9 units of "<![CDATA[" and the 3 of "]]>" stay, and the value between them goes
            // in unescaped, as references are not read there. That is why a value with "]]>",
            // which would end the section early, or with a carriage return, which a parser would
            // report as a line feed, takes the escaped way below.
            splices.push_back({element.startTagEnd + 9, element.endTagStart - 3, edit_.value});
            return;
        }
        splices.push_back({element.startTagEnd, element.endTagStart, EscapeXmlText(edit_.value)});
    }

    // Where a start tag's attributes stand. The document keeps only the
    // attributes the path names, so the tag is read again from the text; it
    // is well-formed, which the document has checked.
    struct TagLayout {
        // Just after the last attribute's closing quote, or the name's end.
        std::size_t attributesEnd = 0;
        // The whitespace before the last attribute's name, and the name.
        std::size_t lastStart = 0;
        // Together with lastStart this bounds the separator before the last attribute. Both stay 0
        // in a tag without attributes, so test firstQuote before using them.
        std::size_t lastNameStart = 0;
        // The first attribute's quote; 0 when the tag has no attribute.
        wchar_t firstQuote = 0;
    };

    // Walks the tag one attribute at a time and returns at its closing '>' or "/>". For <a x='1' >
    // at offset 0 the name ends at 2, the attribute's name starts at 3 and its closing quote is at
    // 7, so attributesEnd is 8 and the space before '>' is not counted. The scans have no bounds
    // checks and rely on the tag being well-formed.
    TagLayout LayoutOf(const XmlElement& element) const {
        TagLayout layout;
        layout.attributesEnd = element.nameEnd;
        std::size_t at = element.nameEnd;
        for (;;) {
            const std::size_t start = at;
            while (IsSpace(text_[at])) ++at;
            if (text_[at] == L'>' || text_[at] == L'/') return layout;
            const std::size_t nameStart = at;
            // Past the name, the whitespace and '=' to the opening quote.
            while (text_[at] != L'"' && text_[at] != L'\'') ++at;
            const wchar_t quote = text_[at];
            // Jumping to the matching quote keeps a '>', a '/' or the other quote character inside
            // a value from being taken for the tag's end or a new value.
            at = text_.find(quote, at + 1) + 1;
            if (layout.firstQuote == 0) layout.firstQuote = quote;
            layout.lastStart = start;
            layout.lastNameStart = nameStart;
            layout.attributesEnd = at;
        }
    }

    // Whether the content of a text-only element is one CDATA section and
    // nothing else: it begins with "<![CDATA[", and the section ends (at the
    // first "]]>") just before the end tag.
    bool IsOneCDataSection(const XmlElement& element) const {
        const std::size_t content = element.startTagEnd;
        // 12 is the length of an empty section, 9 units to open it and 3 to close it. The test
        // also keeps endTagStart - 3 from falling inside the opening marker.
        if (element.endTagStart < content + 12 || text_.compare(content, 9, L"<![CDATA[") != 0) {
            return false;
        }
        return text_.find(L"]]>", content + 9) == element.endTagStart - 3;
    }

    std::size_t AfterNameAndAttributes(const XmlElement& element) const {
        return LayoutOf(element).attributesEnd;
    }

    // The quote of the element's first attribute, or '"'.
    wchar_t QuoteOf(const XmlElement& element) const {
        const wchar_t quote = LayoutOf(element).firstQuote;
        return quote != 0 ? quote : L'"';
    }

    // ` name="value"`, its separator copied from before the element's last
    // attribute (attributes one to a line stay so).
    std::wstring NewAttribute(const XmlElement& element, const std::wstring& name,
                              const std::wstring& value) const {
        const TagLayout layout = LayoutOf(element);
        std::wstring separator = L" ";
        if (layout.firstQuote != 0) {
            // In a tag whose last attribute stands on its own line after a line feed and two
            // spaces, the separator is that line feed and the two spaces, so the new attribute
            // lines up below it.
            separator = text_.substr(layout.lastStart, layout.lastNameStart - layout.lastStart);
        }
        const wchar_t quote = QuoteOf(element);
        return separator + name + L"=" + quote + EscapeXmlAttribute(value, quote) + quote;
    }

    void Set(std::size_t index, std::vector<Splice>& splices) const {
        const XmlElement& element = ElementAt(index);
        if (!path_.namesAttribute) {
            SetText(element, splices);
            return;
        }
        const XmlAttribute* a = FindAttribute(doc_, element, path_.attribute);
        if (a != nullptr) {
            // Just the units between the quotes are replaced, so the value is escaped for the
            // quote character already there.
            splices.push_back(
                {a->valueStart, a->valueEnd, EscapeXmlAttribute(edit_.value, a->quote)});
            return;
        }
        // For an action other than Create a missing attribute is no error: the element is passed
        // over without a splice.
        if (edit_.action != StructuredAction::Create) return;
        // A default namespace does not apply to attributes, so one in a namespace would need a
        // prefix bound to it, and no prefix is chosen here.
        if (path_.attribute.exactNamespace) {
            CannotEdit(element.start, L"an attribute in a namespace cannot be created");
        }
        const std::size_t at = AfterNameAndAttributes(element);
        splices.push_back({at, at, NewAttribute(element, path_.attribute.local, edit_.value)});
    }

    // The element the last step describes, with the value in place.
    std::wstring NewElement(const XmlElement& parent, const XmlElement* sibling) const {
        const XmlStep& step = path_.steps.back();
        if (step.descendant || step.name.any) {
            CannotEdit(parent.start, L"the path's last step does not name one element to create");
        }
        std::wstring open = L"<" + step.name.local;
        // The new element is written without a prefix, so it takes the default namespace in scope
        // in the parent. It gets its own xmlns just when that differs from the namespace the step
        // asks for.
        if (step.name.exactNamespace && doc_.Namespaces()[parent.defaultNs] != step.name.uri) {
            open += L" xmlns=\"" + EscapeXmlAttribute(step.name.uri, L'"') + L"\"";
        }
        // The quote character follows the sibling's first attribute, then the parent's, and is '"'
        // when neither tag has one.
        const wchar_t siblingQuote = sibling != nullptr ? LayoutOf(*sibling).firstQuote : 0;
        const wchar_t quote = siblingQuote != 0 ? siblingQuote : QuoteOf(parent);
        std::wstring content;
        bool hasText = false;
        auto addAttribute = [&](const std::wstring& name, const std::wstring& value) {
            open += L" " + name + L"=" + quote + EscapeXmlAttribute(value, quote) + quote;
        };
        // The conditions are written out as attributes and text, so that the new element matches
        // the step: b[@id='7'] gives <b id="7". A condition that does not fix one exact value
        // cannot be turned into markup and is refused.
        for (const std::vector<XmlCondition>& predicate : step.predicates) {
            for (const XmlCondition& condition : predicate) {
                switch (condition.kind) {
                    case XmlCondition::Kind::AttributeEquals:
                        if (condition.attribute.exactNamespace) {
                            CannotEdit(parent.start,
                                       L"an attribute in a namespace cannot be created");
                        }
                        addAttribute(condition.attribute.local, condition.literal);
                        break;
                    case XmlCondition::Kind::TextEquals:
                        content = EscapeXmlText(condition.literal);
                        hasText = true;
                        break;
                    default:
                        CannotEdit(parent.start,
                                   L"only [@a='literal'] and [text()='literal'] describe an "
                                   L"element to create");
                }
            }
        }
        if (path_.namesAttribute) {
            if (path_.attribute.exactNamespace) {
                CannotEdit(parent.start, L"an attribute in a namespace cannot be created");
            }
            addAttribute(path_.attribute.local, edit_.value);
        } else {
            content = EscapeXmlText(edit_.value);
            hasText = true;
        }
        // Without content the element is written as an empty tag, so setting an empty value
        // creates <b/> rather than <b></b>.
        if (hasText && !content.empty())
            return open + L">" + content + L"</" + step.name.local + L">";
        // An empty element is closed as its sibling is: "/>" or " />".
        const bool spaced = sibling != nullptr && sibling->empty && sibling->endTagStart > 0 &&
                            text_[sibling->endTagStart - 1] == L' ';
        return open + (spaced ? L" />" : L"/>");
    }

    void CreateChild(std::size_t parentIndex, std::vector<Splice>& splices) const {
        const XmlElement& parent = ElementAt(parentIndex);
        const XmlElement* last =
            parent.lastChild == kNoXmlNode ? nullptr : &ElementAt(parent.lastChild);
        const std::wstring element = NewElement(parent, last);
        if (last != nullptr) {
            // After the last child, led by what leads it: its line end and
            // indentation (from its last line break on), or the spaces
            // between siblings on one line.
            std::size_t from = SpaceBefore(last->start);
            const std::size_t lineBreak = text_.find_last_of(L"\r\n", last->start);
            // The line break counts only if it lies in the whitespace right before the child. With
            // two line feeds and two spaces there, the copy starts at the second line feed, so a
            // blank line is not repeated; a CR LF pair is taken whole.
            if (lineBreak != std::wstring::npos && lineBreak + 1 > from) {
                from = text_[lineBreak] == L'\n' && lineBreak > 0 && text_[lineBreak - 1] == L'\r'
                           ? lineBreak - 1
                           : lineBreak;
            }
            splices.push_back(
                {last->end, last->end, text_.substr(from, last->start - from) + element});
            return;
        }
        // With no child to imitate, the layout comes from the text's own line end, the parent's
        // indentation and one indentation unit more. If no line end is found, the element is added
        // without any whitespace.
        const std::wstring lineEnd = LineEndOf(text_);
        const std::wstring indent = IndentationAt(text_, parent.start);
        const std::wstring inner =
            lineEnd.empty() ? element : lineEnd + indent + IndentationUnitOf(text_) + element;
        if (parent.empty) {
            const std::wstring close = lineEnd.empty() ? L"" : lineEnd + indent;
            splices.push_back({AfterNameAndAttributes(parent), parent.end,
                               L">" + inner + close + L"</" + doc_.QualifiedName(parent) + L">"});
            return;
        }
        // Content of length zero counts as blank and not broken. Comments, text and CDATA sections
        // make it not blank, and the element then goes right before the end tag, leaving that
        // content untouched.
        bool blank = true;
        bool broken = false;
        for (std::size_t i = parent.startTagEnd; i < parent.endTagStart; ++i) {
            blank = blank && IsSpace(text_[i]);
            broken = broken || text_[i] == L'\n' || text_[i] == L'\r';
        }
        if (!blank) {
            splices.push_back({parent.endTagStart, parent.endTagStart, element});
        } else if (broken || lineEnd.empty()) {
            // Whitespace that already holds a line break stays after the new element and goes on
            // leading the end tag, so no closing line end is added.
            splices.push_back({parent.startTagEnd, parent.startTagEnd, inner});
        } else {
            // Blank content on a single line is replaced, which puts both the new element and the
            // end tag on lines of their own.
            splices.push_back({parent.startTagEnd, parent.endTagStart, inner + lineEnd + indent});
        }
    }

    const std::wstring& text_;
    const StructuredEdit& edit_;
    const XmlPath& path_;
    // Must be declared before doc_, which is built from a pointer to this list; members are
    // initialized in order of declaration.
    const std::optional<std::vector<std::wstring>> names_;
    const XmlDocument doc_;
};

}  // namespace

// Characters refused here cannot be helped by escaping: XML 1.0 forbids U+0001, for one, even as a
// character reference. Surrogates must come as a high one followed by a low one, so D83D DE00
// passes and a lone D83D does not. An empty value passes.
bool IsXmlCharacterData(const std::wstring& value) {
    for (std::size_t i = 0; i < value.size(); ++i) {
        const wchar_t c = value[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= value.size() || value[i + 1] < 0xDC00 || value[i + 1] > 0xDFFF)
                return false;
            ++i;
            continue;
        }
        if ((c < 0x20 && c != 0x9 && c != 0xA && c != 0xD) || (c >= 0xDC00 && c <= 0xDFFF) ||
            c == 0xFFFE || c == 0xFFFF) {
            return false;
        }
    }
    return true;
}

// Tab, line feed and carriage return become references because a parser turns the bare characters
// in an attribute value into spaces. Of the two quote characters just the one that encloses the
// value is escaped.
std::wstring EscapeXmlAttribute(const std::wstring& value, wchar_t quote) {
    std::wstring out;
    out.reserve(value.size());
    for (const wchar_t c : value) {
        switch (c) {
            case L'&':
                out += L"&amp;";
                break;
            case L'<':
                out += L"&lt;";
                break;
            case L'>':
                out += L"&gt;";
                break;
            case L'\t':
                out += L"&#9;";
                break;
            case L'\n':
                out += L"&#10;";
                break;
            case L'\r':
                out += L"&#13;";
                break;
            default:
                if (c == quote) {
                    out += quote == L'"' ? L"&quot;" : L"&apos;";
                } else {
                    out += c;
                }
        }
    }
    return out;
}

// Escaping '>' keeps "]]>" from appearing, which XML does not allow in character data. A bare
// carriage return would be read back as a line feed, so it becomes a reference; tabs and line
// feeds survive as they are.
std::wstring EscapeXmlText(const std::wstring& value) {
    std::wstring out;
    out.reserve(value.size());
    for (const wchar_t c : value) {
        switch (c) {
            case L'&':
                out += L"&amp;";
                break;
            case L'<':
                out += L"&lt;";
                break;
            case L'>':
                out += L"&gt;";
                break;
            case L'\r':
                out += L"&#13;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::size_t EditXml(std::wstring& text, const StructuredEdit& edit, EditChange* change) {
    const XmlPath path = ParseXmlPath(edit.path);
    if (!IsXmlCharacterData(edit.value)) {
        throw StructuredFailure{StructuredFault::InvalidValue, 0,
                                L"the value holds a character XML cannot carry"};
    }
    // The inner scope ends the editor, and with it the document that refers to `text`, before
    // ApplySplices changes that text.
    std::vector<Splice> splices;
    {
        XmlEditor editor(text, edit, path);
        splices = editor.Splices();
    }
    return ApplySplices(text, std::move(splices), change);
}

}  // namespace morvane
