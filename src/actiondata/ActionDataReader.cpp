/*
 * Holds the raw text from construction on; Parse cuts it into sections, and the lookups work on
 * rows and sections the caller picks from those.
 */
#include "actiondata/ActionDataReader.h"

#include "installer/InstallerServices.h"

namespace morvane {

// raw_ is declared before readable_, so it is already constructed when ReadProperty fills it; the
// member order must stay.
ActionDataReader::ActionDataReader(MSIHANDLE install)
    : readable_(ReadProperty(install, L"CustomActionData", raw_)) {}

ActionDataReader ActionDataReader::FromText(std::wstring rawText) {
    ActionDataReader reader;
    reader.raw_ = std::move(rawText);
    return reader;
}

bool ActionDataReader::Parse() {
    sections_.clear();
    if (raw_.empty()) return false;
    for (const std::wstring& sectionText : SplitActionData(raw_, kSectionSeparator)) {
        ActionDataSection section;
        for (const std::wstring& rowText : SplitActionData(sectionText, kRowSeparator)) {
            section.push_back(SplitActionData(rowText, kFieldSeparator));
        }
        // An empty section is pushed too, so the sections after it keep their index.
        sections_.push_back(std::move(section));
    }
    return true;
}

const std::wstring& ActionDataReader::FieldAt(const ActionDataRow& row, std::size_t index) const {
    // Function-local so it exists from the first lookup that misses until the
    // module unloads.
    static const std::wstring empty;
    return index < row.size() ? row[index] : empty;
}

const std::wstring& ActionDataReader::FindProperty(const ActionDataSection& section,
                                                   const std::wstring& name) const {
    static const std::wstring empty;
    for (const ActionDataRow& row : section) {
        // The first matching name ends the search, even when its row has no value field and the
        // answer is empty.
        if (FieldAt(row, 0) == name) return FieldAt(row, 1);
    }
    return empty;
}

}  // namespace morvane
