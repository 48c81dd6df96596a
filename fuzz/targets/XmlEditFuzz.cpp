// The XML tokenizer, the path language and the edits over any text. The
// document is the input's last bytes, each one character, so that saved
// inputs read as XML; the path and the value come from alphabets of what the
// parsers look at. Promises: the tokenizer's pieces cover the text in order,
// or it refuses; a path is read or refused; an edit that is refused leaves
// the text as it was, one that matched nothing leaves it too, and one that
// was made leaves a document the tokenizer reads again.
#include "FuzzCheck.h"
#include "FuzzInput.h"

#include "structured/StructuredFailure.h"
#include "structured/XmlDocument.h"
#include "structured/XmlEdit.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvane::fuzz {
namespace {

const std::wstring kPathAlphabet = L"//@[]='\"*{}:abk1 and text()";
const std::wstring kValueAlphabet = L"&<>\"'\r\n\t]]>a\u00e9";

void CheckPieces(const std::wstring& text) {
    try {
        const XmlDocument document(text);
        std::size_t at = !text.empty() && text[0] == 0xFEFF ? 1 : 0;
        for (const XmlPiece& piece : document.Pieces()) {
            Require(piece.start == at && piece.end > piece.start, "pieces follow one another");
            at = piece.end;
        }
        Require(at == text.size(), "the pieces cover the text");
        for (const XmlElement& element : document.Elements()) {
            Require(element.start < element.startTagEnd && element.startTagEnd <= element.end &&
                        element.end <= text.size(),
                    "an element lies inside the text");
            if (element.parent != kNoXmlNode) {
                const XmlElement& parent = document.Elements()[element.parent];
                Require(parent.startTagEnd <= element.start && element.end <= parent.endTagStart,
                        "an element lies inside its parent's content");
            }
        }
    } catch (const StructuredFailure& failure) {
        Require(failure.offset <= text.size(), "a refusal points into the text");
    }
}

}  // namespace
}  // namespace morvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace morvane;
    using namespace morvane::fuzz;
    FuzzInput input(data, size);
    StructuredEdit edit;
    edit.action = static_cast<StructuredAction>(input.Below(3));
    edit.firstOnly = input.Below(2) == 1;
    edit.path = input.Text(40, kPathAlphabet);
    edit.value = input.Text(12, kValueAlphabet);
    std::wstring text;
    for (const char c : input.RestAsBytes()) text += static_cast<wchar_t>(static_cast<unsigned char>(c));
    CheckPieces(text);
    std::wstring edited = text;
    try {
        const std::size_t count = EditXml(edited, edit);
        Require(count > 0 || edited == text, "an edit that matched nothing changes nothing");
        try {
            const XmlDocument again(edited);
        } catch (const StructuredFailure&) {
            Require(false, "an edited document is well-formed");
        }
    } catch (const StructuredFailure&) {
        Require(edited == text, "a refused edit changes nothing");
    }
    return 0;
}
