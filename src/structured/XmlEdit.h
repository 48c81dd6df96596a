// A structured rule's edit of an XML document: the value of each attribute
// or element a path selects set, what it names created where it is missing,
// or each match deleted. Only the units of the changed value (or the piece
// inserted or removed) change; every other unit of the text stays as it was,
// references and layout included.
#pragma once

#include <cstddef>
#include <string>

#include "structured/StructuredEdit.h"

namespace morvane {

// Edits `text` as `edit` says and returns how many matches it set, created
// or deleted (a match set to the value it had counts too). A path that
// matches nothing (without Create, or with Create and no parent to create
// in) returns 0 with `text` unchanged. Raises StructuredFailure, with
// `text` unchanged: what XmlDocument raises for the text; InvalidPath for
// the path; InvalidValue for a value holding a character XML cannot carry;
// CannotEdit for the text of an element that holds elements, comments or
// processing instructions, a deleted root, or a created element the path's
// last step cannot describe (a "*", a "//", a position, [@a] without a
// value, a {uri} attribute). With `change`, what the edit did to the text
// is put there (ApplySplices).
std::size_t EditXml(std::wstring& text, const StructuredEdit& edit, EditChange* change = nullptr);

// `value` escaped for an attribute value between `quote`s: '&', '<', '>',
// the quote, and tab, line feed and carriage return as character
// references, so that a parser reads `value` back unit for unit.
std::wstring EscapeXmlAttribute(const std::wstring& value, wchar_t quote);
// `value` escaped for element content: '&', '<', '>' and carriage return.
std::wstring EscapeXmlText(const std::wstring& value);

// Whether every character of `value` is one XML can hold (no control
// character but tab, line feed and carriage return, no lone surrogate).
bool IsXmlCharacterData(const std::wstring& value);

}  // namespace morvane
