// The ActionData text that carries properties and table rows from the
// immediate action to the deferred ones: sections separated by U+0003, rows
// within a section by U+0002, fields within a row by U+0001. A separator
// stands only between two neighbours; values are written as they are, with no
// escaping, so a value must not contain a separator character, nor a NUL, at
// which the property holding the text would end: the writer refuses such a
// value instead of writing it (CannotBeCarried).
//
// The positions of sections and fields are named here, once; the writer
// (actiondata/TableSerializer) and the reader's caller (the loader of the
// update model) both use these names.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace morvane {

constexpr wchar_t kSectionSeparator = L'\x0003';
constexpr wchar_t kRowSeparator = L'\x0002';
constexpr wchar_t kFieldSeparator = L'\x0001';

// The sections, in the order they are written.
struct ActionDataSectionIndex {
    // One row per serialized property.
    static constexpr std::size_t Properties = 0;
    // One row per file set (QX_MorvaneSet), in the order the database returns
    // them; the update pass runs the sets in this order.
    static constexpr std::size_t FileSets = 1;
    // One row per update rule (QX_Morvane), in ascending Order.
    static constexpr std::size_t Rules = 2;
    static constexpr std::size_t Count = 3;
};

// The fields of a row of the properties section.
struct PropertyField {
    static constexpr std::size_t Name = 0;
    static constexpr std::size_t Value = 1;
    static constexpr std::size_t Count = 2;
};

// The fields of a row of the file-set section: the columns of QX_MorvaneSet,
// Directory resolved to the directory's full path.
struct SetField {
    static constexpr std::size_t Key = 0;
    // Read only by the install-time filter, before the text is written.
    static constexpr std::size_t Component = 1;
    static constexpr std::size_t FileName = 2;
    static constexpr std::size_t ExcludedFileName = 3;
    static constexpr std::size_t Directory = 4;
    static constexpr std::size_t Options = 5;
    static constexpr std::size_t Count = 6;
};

// The fields of a row of the rule section: the columns of QX_Morvane, the two
// patterns after installer formatting.
struct RuleField {
    // Column MorvaneSet: the Key of the rule's file set.
    static constexpr std::size_t SetKey = 0;
    static constexpr std::size_t FindPattern = 1;
    static constexpr std::size_t ReplacePattern = 2;
    static constexpr std::size_t Options = 3;
    static constexpr std::size_t Order = 4;
    static constexpr std::size_t FileEncoding = 5;
    static constexpr std::size_t Count = 6;
};

// One row: its fields, counted from 0.
using ActionDataRow = std::vector<std::wstring>;
// One section: its rows, in order.
using ActionDataSection = std::vector<ActionDataRow>;

// The pieces of `text` between occurrences of `separator`: none for an empty
// text, otherwise one more than the number of separators (pieces may be
// empty).
std::vector<std::wstring> SplitActionData(const std::wstring& text, wchar_t separator);

// The number of file set rows in the action data `text` (its FileSets
// section); 0 when it has none.
std::size_t FileSetCount(const std::wstring& text);

// Whether `value` holds a character the text cannot carry: one of the three
// separators, which the reader would take for the end of a field, row or
// section, or a NUL (installer formatting makes one of "[~]"), at which the
// property holding the text would end.
bool CannotBeCarried(const std::wstring& value);

}  // namespace morvane
