// The JSON tokenizer, JSON Pointers and the edits over any text. The
// document is the input's last bytes, each one character, so that saved
// inputs read as JSON; the pointer and the value come from alphabets of what
// the parsers look at. Promises: a document is read or refused at a place in
// it; an edit that is refused leaves the text as it was, one that matched
// nothing leaves it too, and one that was made leaves a document the
// tokenizer reads again.
#include "FuzzCheck.h"
#include "FuzzInput.h"

#include "structured/JsonDocument.h"
#include "structured/JsonEdit.h"
#include "structured/StructuredFailure.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvane::fuzz {
namespace {

const std::wstring kPointerAlphabet = L"//~01-a";
const std::wstring kValueAlphabet = L"\"\\{}[]:,1 tn/*\n";

}  // namespace
}  // namespace morvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace morvane;
    using namespace morvane::fuzz;
    FuzzInput input(data, size);
    StructuredEdit edit;
    edit.action = static_cast<StructuredAction>(input.Below(3));
    edit.jsonText = input.Below(2) == 1;
    edit.path = input.Text(20, kPointerAlphabet);
    edit.value = input.Text(12, kValueAlphabet);
    std::wstring text;
    for (const char c : input.RestAsBytes()) text += static_cast<wchar_t>(static_cast<unsigned char>(c));
    try {
        const JsonDocument document(text);
        for (const JsonValue& value : document.Values()) {
            Require(value.start < value.end && value.end <= text.size(), "a value lies in the text");
        }
    } catch (const StructuredFailure& failure) {
        Require(failure.offset <= text.size(), "a refusal points into the text");
    }
    std::wstring edited = text;
    try {
        const std::size_t count = EditJson(edited, edit);
        Require(count > 0 || edited == text, "an edit that matched nothing changes nothing");
        Require(IsJsonText(edited), "an edited document is JSON");
    } catch (const StructuredFailure&) {
        Require(edited == text, "a refused edit changes nothing");
    }
    return 0;
}
