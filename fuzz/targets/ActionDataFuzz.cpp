// The action data reader over any text, and the loader over what it read. The
// text is the input as 16-bit units, so separators, NULs and surrogates all
// occur. Promises: splitting loses nothing (the sections, rows and fields
// joined with their separators give the text back), the accessors answer
// empty text past the end of a row, and loading any data in any mode neither
// fails nor makes more sets than section 1 has rows.
#include "FuzzCheck.h"
#include "FuzzInput.h"

#include "actiondata/ActionDataFormat.h"
#include "actiondata/ActionDataReader.h"
#include "model/TxtManager.h"
#include "standin/Faults.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvane::fuzz {
namespace {

std::wstring Joined(const ActionDataReader& reader) {
    std::wstring text;
    const auto& sections = reader.Sections();
    for (std::size_t s = 0; s < sections.size(); ++s) {
        if (s > 0) text += kSectionSeparator;
        for (std::size_t r = 0; r < sections[s].size(); ++r) {
            if (r > 0) text += kRowSeparator;
            for (std::size_t f = 0; f < sections[s][r].size(); ++f) {
                if (f > 0) text += kFieldSeparator;
                text += sections[s][r][f];
            }
        }
    }
    return text;
}

void CheckAccessors(const ActionDataReader& reader) {
    for (const ActionDataSection& section : reader.Sections()) {
        for (const ActionDataRow& row : section) {
            Require(reader.FieldAt(row, row.size()).empty(), "a field past the row's end is empty");
            if (row.empty()) continue;
            // The first row holding a name is the one whose value is found.
            const ActionDataRow* first = nullptr;
            for (const ActionDataRow& other : section) {
                if (reader.FieldAt(other, 0) == row[0]) {
                    first = &other;
                    break;
                }
            }
            Require(&reader.FindProperty(section, row[0]) == &reader.FieldAt(*first, 1),
                    "FindProperty answers field 1 of the first row with the name");
        }
    }
}

}  // namespace
}  // namespace morvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace morvane;
    using morvane::fuzz::Require;
    standin::ResetAll();
    fuzz::FuzzInput input(data, size);
    const int mode = static_cast<int>(input.Below(3));
    const std::wstring text = input.RestAsUnits();

    ActionDataReader reader = ActionDataReader::FromText(text);
    const bool parsed = reader.Parse();
    Require(parsed == !text.empty(), "Parse fails exactly for the empty text");
    Require(reader.Sections().empty() == text.empty(), "only the empty text gives no sections");
    Require(fuzz::Joined(reader) == text, "the parts joined give the text back");
    fuzz::CheckAccessors(reader);

    TxtManager manager;
    manager.Load(reader, mode);
    const std::size_t setRows = reader.Sections().size() > 1 ? reader.Sections()[1].size() : 0;
    Require(manager.FileSets.size() <= setRows, "no more sets than rows of section 1");
    if (mode != LoadMode::Apply) Require(manager.FileSets.empty(), "only the update loads sets");
    return 0;
}
