#include "structured/JsonEdit.h"

#include "structured/JsonDocument.h"
#include "structured/JsonPointer.h"
#include "structured/StructuredFailure.h"

#include <vector>

namespace morvane {

namespace {

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

class JsonEditor {
  public:
    JsonEditor(const std::wstring& text, const StructuredEdit& edit,
               const std::vector<std::wstring>& tokens, std::wstring value)
        : text_(text), edit_(edit), tokens_(tokens), value_(std::move(value)), doc_(text) {}

    std::vector<Splice> Splices() const {
        std::vector<Splice> splices;
        const std::size_t target = FindJsonValue(doc_, tokens_, tokens_.size());
        if (target != kNoJsonValue) {
            const JsonValue& value = doc_.Values()[target];
            if (edit_.action == StructuredAction::Delete) {
                splices.push_back(Removal(target));
            } else {
                splices.push_back({value.start, value.end, value_});
            }
        } else if (edit_.action == StructuredAction::Create && !tokens_.empty()) {
            const std::size_t parent = FindJsonValue(doc_, tokens_, tokens_.size() - 1);
            if (parent != kNoJsonValue) Insertion(parent, splices);
        }
        return splices;
    }

  private:
    const JsonValue& At(std::size_t index) const { return doc_.Values()[index]; }
    // Where a member begins: its key, or the item itself.
    std::size_t StartOf(const JsonValue& value) const {
        if (value.parent == kNoJsonValue) return value.start;
        return At(value.parent).kind == JsonKind::Object ? value.keyStart : value.start;
    }

    Splice Removal(std::size_t index) const {
        const JsonValue& value = At(index);
        if (value.parent == kNoJsonValue) {
            throw StructuredFailure{StructuredFault::CannotEdit, value.start,
                                    L"the whole document cannot be deleted"};
        }
        const JsonValue& parent = At(value.parent);
        if (parent.childCount == 1) return {parent.start + 1, parent.end - 1, std::wstring()};
        if (parent.firstChild == index) {
            // The first goes with its comma and whatever stands before the
            // next one, which then begins where it began.
            return {StartOf(value), StartOf(At(value.nextSibling)), std::wstring()};
        }
        std::size_t previous = parent.firstChild;
        while (At(previous).nextSibling != index) previous = At(previous).nextSibling;
        return {At(previous).commaAfter, value.end, std::wstring()};
    }

    // The whitespace just before `at`, after any comment.
    std::wstring SpaceBefore(std::size_t at) const {
        std::size_t from = at;
        while (from > 0 && IsSpace(text_[from - 1])) --from;
        return text_.substr(from, at - from);
    }

    void Insertion(std::size_t parentIndex, std::vector<Splice>& splices) const {
        const JsonValue& parent = At(parentIndex);
        const std::wstring& token = tokens_.back();
        std::wstring piece;
        if (parent.kind == JsonKind::Object) {
            std::wstring colon = L": ";
            if (parent.lastChild != kNoJsonValue) {
                const JsonValue& last = At(parent.lastChild);
                const std::wstring between = text_.substr(last.keyEnd, last.start - last.keyEnd);
                if (between.find(L'/') == std::wstring::npos) colon = between;
            }
            piece = JsonStringOf(token) + colon + value_;
        } else if (parent.kind == JsonKind::Array && token == L"-") {
            piece = value_;
        } else {
            return;
        }
        if (parent.lastChild != kNoJsonValue) {
            // After the last member, led as it is led: a comma, then the
            // whitespace before it.
            const JsonValue& last = At(parent.lastChild);
            std::wstring space = SpaceBefore(StartOf(last));
            // One item written close to its bracket says nothing of how
            // items are parted: as elsewhere in the document.
            if (space.empty() && parent.childCount == 1 &&
                text_.find(L", ") != std::wstring::npos) {
                space = L" ";
            }
            splices.push_back({last.end, last.end, L"," + space + piece});
            return;
        }
        const std::wstring lineEnd = LineEndOf(text_);
        bool blank = true;
        for (std::size_t i = parent.start + 1; i + 1 < parent.end; ++i)
            blank = blank && IsSpace(text_[i]);
        if (lineEnd.empty() || !blank) {
            splices.push_back({parent.start + 1, parent.start + 1, piece});
            return;
        }
        const std::wstring indent = IndentationAt(text_, StartOf(parent));
        splices.push_back({parent.start + 1, parent.end - 1,
                           lineEnd + indent + IndentationUnitOf(text_) + piece + lineEnd + indent});
    }

    const std::wstring& text_;
    const StructuredEdit& edit_;
    const std::vector<std::wstring>& tokens_;
    const std::wstring value_;
    const JsonDocument doc_;
};

}  // namespace

bool IsJsonText(const std::wstring& value) {
    try {
        const JsonDocument document(value);
        return true;
    } catch (const StructuredFailure&) {
        return false;
    }
}

std::size_t EditJson(std::wstring& text, const StructuredEdit& edit, EditChange* change) {
    const std::vector<std::wstring> tokens = ParseJsonPointer(edit.path);
    std::wstring value;
    if (edit.action != StructuredAction::Delete) {
        if (edit.jsonText && !IsJsonText(edit.value)) {
            throw StructuredFailure{StructuredFault::InvalidValue, 0,
                                    L"the value is not one JSON value"};
        }
        if (edit.jsonText) {
            std::size_t start = 0;
            std::size_t end = edit.value.size();
            while (start < end && IsSpace(edit.value[start])) ++start;
            while (end > start && IsSpace(edit.value[end - 1])) --end;
            value = edit.value.substr(start, end - start);
        } else {
            value = JsonStringOf(edit.value);
        }
    }
    std::vector<Splice> splices;
    {
        const JsonEditor editor(text, edit, tokens, std::move(value));
        splices = editor.Splices();
    }
    return ApplySplices(text, std::move(splices), change);
}

}  // namespace morvane
