// What a structured rule asks of a document, and the splices its edits are
// made of. An edit never rewrites a document: it replaces the units of one
// value, or inserts or removes one piece, and leaves every other unit as it
// was.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace morvane {

enum class StructuredAction {
    // Every match's value becomes the new value.
    Set,
    // As Set; when nothing matches, what the path names is created (an
    // attribute of each matched element, a last child element or a member or
    // item of each matched parent).
    Create,
    // Every match is removed (an attribute, an element with the whitespace
    // before it, a member or item with its comma).
    Delete,
};

struct StructuredEdit {
    // The XML path or JSON Pointer.
    std::wstring path;
    // The new value: text, written escaped for where it goes; in JSON with
    // `jsonText` one JSON value written as it is.
    std::wstring value;
    StructuredAction action = StructuredAction::Set;
    // Only the first match (in document order) is edited.
    bool firstOnly = false;
    // JSON only: `value` is JSON text (a number, true, an object...), not a
    // string.
    bool jsonText = false;
};

// One change of a text: the units [start, end) are replaced by `text`.
struct Splice {
    std::size_t start = 0;
    std::size_t end = 0;
    std::wstring text;
};

// What an edit did to a text, as its splices tell without comparing the
// whole text with what it was.
enum class EditChange {
    // Nothing, or each splice put back the units it took out.
    None,
    // Each splice kept its length and one of them changed a unit: the text
    // is surely not as it was.
    Some,
    // A splice grew or shrank the text: only the whole text can tell
    // whether the splices together gave it back as it was.
    Unknown,
};

// Applies `splices` to `text`: they are sorted by start, and a splice that
// begins inside an earlier one (a nested match of a deleted element, say) is
// dropped. Returns how many were applied; with `change`, what they did to
// the text is put there.
std::size_t ApplySplices(std::wstring& text, std::vector<Splice> splices,
                         EditChange* change = nullptr);

// The line end a document uses: that of its first line break, or empty when
// it has none.
std::wstring LineEndOf(const std::wstring& text);

// The whitespace that begins the line holding `offset`, when only whitespace
// stands between the line's start and `offset`; empty otherwise.
std::wstring IndentationAt(const std::wstring& text, std::size_t offset);

// One level of indentation as the document writes it: the leading
// whitespace of its first indented line, or two spaces when no line is.
std::wstring IndentationUnitOf(const std::wstring& text);

}  // namespace morvane
