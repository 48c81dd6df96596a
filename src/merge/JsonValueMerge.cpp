#include "merge/JsonValueMerge.h"

#include "structured/JsonDocument.h"
#include "structured/JsonEdit.h"
#include "structured/JsonPointer.h"
#include "structured/StructuredEdit.h"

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

const ValueFormat& JsonValueFormat() {
    static const ValueFormat format{ValueText, GiveValueBack};
    return format;
}

}  // namespace morvane
