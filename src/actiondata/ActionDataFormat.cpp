/*
 * Splits action data one separator level at a time; nested calls give sections, then rows, then
 * fields.
 */
#include "actiondata/ActionDataFormat.h"

namespace morvane {

std::vector<std::wstring> SplitActionData(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> parts;
    // Without this, an empty section would count as one row.
    if (text.empty()) return parts;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find(separator, begin);
        if (end == std::wstring::npos) {
            // After a trailing separator begin equals the text's length, which substr accepts,
            // giving a last empty piece.
            parts.push_back(text.substr(begin));
            return parts;
        }
        parts.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
}

std::size_t FileSetCount(const std::wstring& text) {
    const std::vector<std::wstring> sections = SplitActionData(text, kSectionSeparator);
    if (sections.size() <= ActionDataSectionIndex::FileSets) return 0;
    return SplitActionData(sections[ActionDataSectionIndex::FileSets], kRowSeparator).size();
}

bool CannotBeCarried(const std::wstring& value) {
    // The NUL first: find_first_of would take it for the end of the list.
    if (value.find(L'\0') != std::wstring::npos) return true;
    static const wchar_t kSeparators[] = {kSectionSeparator, kRowSeparator, kFieldSeparator};
    // The array has no terminating NUL, so its length 3 must be passed.
    return value.find_first_of(kSeparators, 0, 3) != std::wstring::npos;
}

}  // namespace morvane
