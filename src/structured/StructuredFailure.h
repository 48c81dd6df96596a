// Why a structured edit of a document did not happen: the document is not
// well-formed or is refused (with the offset in the text where that was
// found), the path or the value of the edit is not one the system accepts, or
// what the path matched cannot take the edit. Raised by the tokenizers, the
// path parsers and the edits of this folder; the document's text is then left
// as it was. Deliberately not a std::exception, so that no handler of the
// standard library's exceptions takes it for one of them.
#pragma once

#include <cstddef>

namespace morvane {

enum class StructuredFault {
    // The document is not well-formed (XML) or not valid JSON.
    NotWellFormed,
    // The document's DTD declares entities: its values could mean something
    // else than what they say, and no entity is ever expanded.
    DeclaresEntities,
    // The document nests deeper than kMaxStructuredDepth.
    TooDeep,
    // The path is outside the language the rules accept.
    InvalidPath,
    // The new value cannot be written (JSON text that is not one JSON value,
    // a character the document's syntax cannot hold).
    InvalidValue,
    // What the path matched cannot take the edit (the text of an element
    // that holds elements, the root deleted, an element the path cannot
    // describe created).
    CannotEdit,
};

// Documents nesting deeper than this many elements, objects or arrays are
// refused: each level costs the tokenizer and the path matcher a little, and
// no real configuration nests that deep.
constexpr std::size_t kMaxStructuredDepth = 200;

struct StructuredFailure {
    StructuredFault fault;
    // Where in the document's text (NotWellFormed, DeclaresEntities, TooDeep,
    // CannotEdit), or in the path or value.
    std::size_t offset;
    // A short reason in English, naming no text of the document, the path or
    // the value (they may hold what a log must not show).
    const wchar_t* reason;
};

// The line and column, both counted from 1, of `offset` in `text`: a line
// ends at LF, CR LF or CR; a column counts UTF-16 units.
struct LineColumn {
    std::size_t line = 1;
    std::size_t column = 1;
};
LineColumn LineColumnAt(const wchar_t* text, std::size_t size, std::size_t offset);

}  // namespace morvane
