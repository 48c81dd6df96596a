// The [...] groups of a text that the installer's formatting replaces, and
// what each one is: a property, an escaped character, a file, component or
// environment reference, a record field, or none of these (such as a regular
// expression's class "[0-9]", which formatting turns into nothing).
#pragma once

#include <string>
#include <vector>

namespace morvane::tool {

enum class ReferenceKind {
    Property,       // [NAME]
    Escape,         // [\x]: the character x itself
    Special,        // [#file], [!file], [$component], [%ENV], [~]
    RecordField,    // [1]: a field of the record being formatted
    NotAReference,  // anything else
};

struct FormatReference {
    std::wstring text;  // the whole group, brackets included
    std::wstring name;  // what stands between the brackets
    ReferenceKind kind = ReferenceKind::NotAReference;
};

// The groups in the order they occur. A group is the text from a '[' to the
// next ']' with no '[' between them; "[\" starts an escape that takes the
// next character, whatever it is, and then its ']'.
std::vector<FormatReference> FindFormatReferences(const std::wstring& text);

// Whether `name` can name a property: a letter or underscore, then letters,
// digits, underscores and periods.
bool IsPropertyName(const std::wstring& name);

}  // namespace morvane::tool
