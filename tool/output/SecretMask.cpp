/*
 * Masks registered values in text with their bracketed names. Hide keeps the list sorted by
 * length, and Apply relies on that order, taking the first match at each position in one
 * left-to-right scan. A value is masked only in text passed to Apply after its Hide call.
 */
#include "output/SecretMask.h"

#include <algorithm>

namespace morvane::tool {

void SecretMask::Hide(const std::wstring& name, const std::wstring& value) {
    // An empty value would match everywhere without advancing Apply's index, so its loop would
    // never end.
    if (value.empty()) return;
    // The stable sort keeps equal lengths in registration order, so a value hidden under two names
    // shows the first.
    secrets_.emplace_back(value, L"[" + name + L"]");
    // Longest first, so that at each position the longest value is tried
    // before a shorter one it holds.
    std::stable_sort(secrets_.begin(), secrets_.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

std::wstring SecretMask::Apply(const std::wstring& text) const {
    if (secrets_.empty()) return text;
    std::wstring masked;
    masked.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        bool hidden = false;
        for (const auto& secret : secrets_) {
            if (text.compare(i, secret.first.size(), secret.first) == 0) {
                masked += secret.second;
                i += secret.first.size();
                hidden = true;
                break;
            }
        }
        if (!hidden) masked += text[i++];
    }
    return masked;
}

std::vector<std::wstring> SecretMask::HiddenNames(const std::wstring& list) {
    std::vector<std::wstring> names;
    std::size_t start = 0;
    // For "A; B;" the last pass starts at 5, the list's size, and yields an empty piece, which is
    // dropped.
    while (start <= list.size()) {
        std::size_t end = list.find(L';', start);
        if (end == std::wstring::npos) end = list.size();
        std::wstring name = list.substr(start, end - start);
        const std::size_t first = name.find_first_not_of(L" \t");
        const std::size_t last = name.find_last_not_of(L" \t");
        if (first != std::wstring::npos) names.push_back(name.substr(first, last - first + 1));
        start = end + 1;
    }
    return names;
}

}  // namespace morvane::tool
