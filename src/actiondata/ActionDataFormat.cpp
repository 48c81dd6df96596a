#include "actiondata/ActionDataFormat.h"

namespace morvane {

std::vector<std::wstring> SplitActionData(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> parts;
    if (text.empty()) return parts;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find(separator, begin);
        if (end == std::wstring::npos) {
            parts.push_back(text.substr(begin));
            return parts;
        }
        parts.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
}

bool HoldsSeparator(const std::wstring& value) {
    static const wchar_t kSeparators[] = {kSectionSeparator, kRowSeparator, kFieldSeparator, L'\0'};
    return value.find_first_of(kSeparators) != std::wstring::npos;
}

}  // namespace morvane
