// A structured rule's edit of a JSON document: the value a JSON Pointer
// names set, a missing member or item created, or the value deleted with its
// comma. Only the units of the changed value (or the piece inserted or
// removed) change; comments, layout and every other value stay as written.
#pragma once

#include <cstddef>
#include <string>

#include "structured/StructuredEdit.h"

namespace morvane {

// Edits `text` as `edit` says and returns 1 when it set, created or deleted
// a value, 0 when the pointer names nothing (without Create; with Create,
// when the parent it names is missing or holds no members or items).
// Raises StructuredFailure, with `text` unchanged: what JsonDocument raises
// for the text; InvalidPath for the pointer; InvalidValue for a JSON-text
// value that is not one JSON value; CannotEdit for the root deleted. With
// `change`, what the edit did to the text is put there (ApplySplices).
std::size_t EditJson(std::wstring& text, const StructuredEdit& edit, EditChange* change = nullptr);

// Whether `value` is one JSON value (comments around it allowed).
bool IsJsonText(const std::wstring& value);

}  // namespace morvane
