#include "merge/JsonValueMerge.h"

#include "structured/JsonDocument.h"
#include "structured/JsonEdit.h"
#include "structured/JsonPointer.h"
#include "structured/StructuredEdit.h"
#include "structured/StructuredFailure.h"

namespace morvane {
namespace {

// The text of the value `pointer` names in `text`; none when it names none.
// Raises StructuredFailure for a text that is no JSON document.
std::optional<std::wstring> ValueText(const std::wstring& text, const std::wstring& pointer) {
    const JsonDocument document(text);
    const std::vector<std::wstring> tokens = ParseJsonPointer(pointer);
    const std::size_t found = FindJsonValue(document, tokens, tokens.size());
    if (found == kNoJsonValue) return std::nullopt;
    const JsonValue& value = document.Values()[found];
    return text.substr(value.start, value.end - value.start);
}

// Gives `merged` the original's value at `pointer`: set, deleted or made
// again as JSON text. False when it could not be.
bool GiveValueBack(std::wstring& merged, const std::wstring& pointer,
                   const std::optional<std::wstring>& original,
                   const std::optional<std::wstring>& now) {
    if (original == now) return true;
    StructuredEdit edit;
    edit.path = pointer;
    edit.jsonText = true;
    if (!original) {
        edit.action = StructuredAction::Delete;
    } else {
        edit.value = *original;
        edit.action = now ? StructuredAction::Set : StructuredAction::Create;
    }
    return EditJson(merged, edit) == 1;
}

}  // namespace

std::optional<std::wstring> MergeJsonValues(const std::vector<std::wstring>& pointers,
                                            const std::wstring& original, const std::wstring& left,
                                            const std::wstring& current) {
    try {
        std::wstring merged = current;
        for (const std::wstring& pointer : pointers) {
            const std::optional<std::wstring> now = ValueText(current, pointer);
            if (ValueText(left, pointer) != now) return std::nullopt;
            const std::optional<std::wstring> was = ValueText(original, pointer);
            if (!GiveValueBack(merged, pointer, was, ValueText(merged, pointer))) {
                return std::nullopt;
            }
        }
        // Each value holds the original's text now, whatever the edits of
        // the others did to it.
        for (const std::wstring& pointer : pointers) {
            if (ValueText(merged, pointer) != ValueText(original, pointer)) return std::nullopt;
        }
        return merged;
    } catch (const StructuredFailure&) {
        return std::nullopt;
    }
}

}  // namespace morvane
