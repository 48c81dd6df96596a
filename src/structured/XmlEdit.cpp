#include "structured/XmlEdit.h"

#include "structured/StructuredFailure.h"
#include "structured/XmlDocument.h"
#include "structured/XmlPath.h"

#include <vector>

namespace morvane {

namespace {

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

[[noreturn]] void CannotEdit(std::size_t at, const wchar_t* reason) {
    throw StructuredFailure{StructuredFault::CannotEdit, at, reason};
}

class XmlEditor {
  public:
    XmlEditor(const std::wstring& text, const StructuredEdit& edit, const XmlPath& path)
        : text_(text), edit_(edit), path_(path), doc_(text) {}

    std::vector<Splice> Splices() {
        std::vector<std::size_t> matches = SelectElements(doc_, path_);
        if (edit_.firstOnly && matches.size() > 1)
            matches.erase(matches.begin() + 1, matches.end());
        std::vector<Splice> splices;
        if (edit_.action == StructuredAction::Delete) {
            for (const std::size_t index : matches) Delete(index, splices);
            return splices;
        }
        for (const std::size_t index : matches) Set(index, splices);
        if (splices.empty() && matches.empty() && edit_.action == StructuredAction::Create) {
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
            if (a != nullptr) splices.push_back({a->start, a->valueEnd + 1, std::wstring()});
            return;
        }
        if (element.parent == kNoXmlNode)
            CannotEdit(element.start, L"the root element cannot be deleted");
        const XmlElement& parent = ElementAt(element.parent);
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
        if (element.cdataCount == 1 && element.cdataStart == element.startTagEnd + 9 &&
            element.cdataEnd + 3 == element.endTagStart &&
            edit_.value.find(L"]]>") == std::wstring::npos &&
            edit_.value.find(L'\r') == std::wstring::npos) {
            splices.push_back({element.cdataStart, element.cdataEnd, edit_.value});
            return;
        }
        splices.push_back({element.startTagEnd, element.endTagStart, EscapeXmlText(edit_.value)});
    }

    std::size_t AfterNameAndAttributes(const XmlElement& element) const {
        if (element.attributeCount == 0) return element.nameEnd;
        return doc_.Attributes()[element.firstAttribute + element.attributeCount - 1].valueEnd + 1;
    }

    wchar_t QuoteOf(const XmlElement& element) const {
        if (element.attributeCount > 0) return doc_.Attributes()[element.firstAttribute].quote;
        return L'"';
    }

    // ` name="value"`, its separator copied from before the element's last
    // attribute (attributes one to a line stay so).
    std::wstring NewAttribute(const XmlElement& element, const std::wstring& name,
                              const std::wstring& value) const {
        std::wstring separator = L" ";
        if (element.attributeCount > 0) {
            const XmlAttribute& last =
                doc_.Attributes()[element.firstAttribute + element.attributeCount - 1];
            separator = text_.substr(last.start, last.nameStart - last.start);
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
            splices.push_back(
                {a->valueStart, a->valueEnd, EscapeXmlAttribute(edit_.value, a->quote)});
            return;
        }
        if (edit_.action != StructuredAction::Create) return;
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
        if (step.name.exactNamespace && doc_.Namespaces()[parent.defaultNs] != step.name.uri) {
            open += L" xmlns=\"" + EscapeXmlAttribute(step.name.uri, L'"') + L"\"";
        }
        const wchar_t quote = sibling != nullptr && sibling->attributeCount > 0
                                  ? doc_.Attributes()[sibling->firstAttribute].quote
                                  : QuoteOf(parent);
        std::wstring content;
        bool hasText = false;
        auto addAttribute = [&](const std::wstring& name, const std::wstring& value) {
            open += L" " + name + L"=" + quote + EscapeXmlAttribute(value, quote) + quote;
        };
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
            if (lineBreak != std::wstring::npos && lineBreak + 1 > from) {
                from = text_[lineBreak] == L'\n' && lineBreak > 0 && text_[lineBreak - 1] == L'\r'
                           ? lineBreak - 1
                           : lineBreak;
            }
            splices.push_back(
                {last->end, last->end, text_.substr(from, last->start - from) + element});
            return;
        }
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
        bool blank = true;
        bool broken = false;
        for (std::size_t i = parent.startTagEnd; i < parent.endTagStart; ++i) {
            blank = blank && IsSpace(text_[i]);
            broken = broken || text_[i] == L'\n' || text_[i] == L'\r';
        }
        if (!blank) {
            splices.push_back({parent.endTagStart, parent.endTagStart, element});
        } else if (broken || lineEnd.empty()) {
            splices.push_back({parent.startTagEnd, parent.startTagEnd, inner});
        } else {
            splices.push_back({parent.startTagEnd, parent.endTagStart, inner + lineEnd + indent});
        }
    }

    const std::wstring& text_;
    const StructuredEdit& edit_;
    const XmlPath& path_;
    const XmlDocument doc_;
};

}  // namespace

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

std::size_t EditXml(std::wstring& text, const StructuredEdit& edit) {
    const XmlPath path = ParseXmlPath(edit.path);
    if (!IsXmlCharacterData(edit.value)) {
        throw StructuredFailure{StructuredFault::InvalidValue, 0,
                                L"the value holds a character XML cannot carry"};
    }
    std::vector<Splice> splices;
    {
        XmlEditor editor(text, edit, path);
        splices = editor.Splices();
    }
    return ApplySplices(text, std::move(splices));
}

}  // namespace morvane
