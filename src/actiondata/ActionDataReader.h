// Reads the ActionData a deferred action receives as CustomActionData and cuts
// it into sections, rows and fields. It validates nothing: every gap in the
// data reads as empty text through the accessors.
#pragma once

#include "actiondata/ActionDataFormat.h"
#include "installer/MsiApi.h"

#include <string>
#include <vector>

namespace morvane {

class ActionDataReader {
  public:
    // Reads the property CustomActionData of `install` at once; a failed read
    // leaves the text empty, and Readable tells it from empty data. No
    // sections until Parse.
    explicit ActionDataReader(MSIHANDLE install);
    // A reader over `rawText`, as if CustomActionData held it.
    static ActionDataReader FromText(std::wstring rawText);

    // Fills the sections from the text. False, with no sections, when the text
    // is empty; true otherwise. Call once.
    bool Parse();

    // The field at `index` of `row`, or a shared empty text when the row has
    // fewer fields. The reference stays valid while the row lives.
    const std::wstring& FieldAt(const ActionDataRow& row, std::size_t index) const;

    // Field 1 of the first row of `section` whose field 0 is `name` (whole
    // text, case-sensitive), or a shared empty text when no row matches.
    const std::wstring& FindProperty(const ActionDataSection& section,
                                     const std::wstring& name) const;

    const std::vector<ActionDataSection>& Sections() const { return sections_; }
    const std::wstring& RawText() const { return raw_; }
    // False when the installer could not give the text: the action then does
    // not know its work, which is not the same as having none.
    bool Readable() const { return readable_; }

  private:
    ActionDataReader() = default;

    std::wstring raw_;
    bool readable_ = true;
    std::vector<ActionDataSection> sections_;
};

}  // namespace morvane
