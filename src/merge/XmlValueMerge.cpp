#include "merge/XmlValueMerge.h"

#include "structured/StructuredEdit.h"
#include "structured/XmlDocument.h"
#include "structured/XmlEdit.h"
#include "structured/XmlPath.h"

namespace morvane {
namespace {

// What one selected element holds where the path points, as written: none
// for an attribute it lacks, or for an empty element (<a/>).
using XmlItem = std::optional<std::wstring>;

std::vector<XmlItem> ItemsOf(const XmlDocument& document, const XmlPath& path,
                             const std::vector<std::size_t>& matches) {
    const std::wstring& text = document.Text();
    std::vector<XmlItem> items;
    items.reserve(matches.size());
    for (const std::size_t index : matches) {
        const XmlElement& element = document.Elements()[index];
        if (path.namesAttribute) {
            const XmlAttribute* a = FindAttribute(document, element, path.attribute);
            if (a == nullptr) {
                items.emplace_back();
            } else {
                items.emplace_back(text.substr(a->valueStart, a->valueEnd - a->valueStart));
            }
        } else if (element.empty) {
            items.emplace_back();
        } else {
            items.emplace_back(
                text.substr(element.startTagEnd, element.endTagStart - element.startTagEnd));
        }
    }
    return items;
}

// The items as one text, each led by its length ("-" for none), so that
// two lists read alike exactly when they are alike.
std::wstring Joined(const std::vector<XmlItem>& items) {
    std::wstring out;
    for (const XmlItem& item : items) {
        out += item ? std::to_wstring(item->size()) + L":" + *item : L"-";
    }
    return out;
}

std::vector<XmlItem> Split(const std::wstring& joined) {
    std::vector<XmlItem> items;
    std::size_t at = 0;
    while (at < joined.size()) {
        if (joined[at] == L'-') {
            items.emplace_back();
            ++at;
            continue;
        }
        const std::size_t colon = joined.find(L':', at);
        const std::size_t size = std::stoul(joined.substr(at, colon - at));
        items.emplace_back(joined.substr(colon + 1, size));
        at = colon + 1 + size;
    }
    return items;
}

// None when the path selects no element, or (naming an attribute) no
// selected element has it.
std::optional<std::wstring> ValueText(const std::wstring& text, const std::wstring& path) {
    const XmlPath parsed = ParseXmlPath(path);
    const XmlDocument document(text, XmlPieces::Skipped);
    const std::vector<XmlItem> items = ItemsOf(document, parsed, SelectElements(document, parsed));
    bool any = !parsed.namesAttribute && !items.empty();
    for (const XmlItem& item : items) any = any || item.has_value();
    if (!any) return std::nullopt;
    return Joined(items);
}

// The splice that gives one attribute its original value, or takes away
// one the original lacked, or puts back one the original had.
std::optional<Splice> AttributeBack(const XmlDocument& document, const XmlPath& path,
                                    const XmlElement& element, const XmlItem& was) {
    const XmlAttribute* a = FindAttribute(document, element, path.attribute);
    if (a != nullptr && was) return Splice{a->valueStart, a->valueEnd, *was};
    if (a != nullptr) return Splice{a->start, a->valueEnd + 1, std::wstring()};
    if (path.attribute.exactNamespace || path.attribute.any) return std::nullopt;
    // The value as written comes back between quotes it cannot hold.
    const wchar_t quote = was->find(L'"') == std::wstring::npos ? L'"' : L'\'';
    return Splice{element.nameEnd, element.nameEnd,
                  L" " + path.attribute.local + L"=" + quote + *was + quote};
}

// The splice that gives one element its original content, or makes it
// empty again.
Splice ContentBack(const XmlDocument& document, const XmlElement& element, const XmlItem& was) {
    if (!was) return Splice{element.startTagEnd - 1, element.end, L"/>"};
    if (element.empty) {
        return Splice{element.endTagStart, element.end,
                      L">" + *was + L"</" + document.QualifiedName(element) + L">"};
    }
    return Splice{element.startTagEnd, element.endTagStart, *was};
}

bool GiveValueBack(std::wstring& merged, const std::wstring& path,
                   const std::optional<std::wstring>& original,
                   const std::optional<std::wstring>& /*now*/) {
    if (!original) {
        // The installation made what the path names: it goes.
        StructuredEdit edit;
        edit.path = path;
        edit.action = StructuredAction::Delete;
        return EditXml(merged, edit) > 0;
    }
    const std::vector<XmlItem> was = Split(*original);
    const XmlPath parsed = ParseXmlPath(path);
    std::vector<Splice> splices;
    {
        const XmlDocument document(merged, XmlPieces::Skipped);
        const std::vector<std::size_t> matches = SelectElements(document, parsed);
        if (matches.size() != was.size()) return false;
        const std::vector<XmlItem> there = ItemsOf(document, parsed, matches);
        for (std::size_t i = 0; i < matches.size(); ++i) {
            if (was[i] == there[i]) continue;
            const XmlElement& element = document.Elements()[matches[i]];
            if (!parsed.namesAttribute) {
                splices.push_back(ContentBack(document, element, was[i]));
            } else if (std::optional<Splice> splice =
                           AttributeBack(document, parsed, element, was[i])) {
                splices.push_back(std::move(*splice));
            } else {
                return false;
            }
        }
    }
    const std::size_t count = splices.size();
    return ApplySplices(merged, std::move(splices)) == count;
}

}  // namespace

const ValueFormat& XmlValueFormat() {
    static const ValueFormat format{ValueText, GiveValueBack};
    return format;
}

}  // namespace morvane
