#include "preview/PathMap.h"

#include <algorithm>

namespace morvane::tool {
namespace {

wchar_t Folded(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; }

bool StartsAt(const std::wstring& text, std::size_t at, const std::wstring& prefix) {
    if (text.size() - at < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Folded(text[at + i]) != Folded(prefix[i])) return false;
    }
    return true;
}

}  // namespace

void PathMap::Add(const std::wstring& copy, const std::wstring& original) {
    if (copy.empty() || copy == original) return;
    folders_.emplace_back(copy, original);
    std::stable_sort(folders_.begin(), folders_.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

std::wstring PathMap::Shown(const std::wstring& text) const {
    std::wstring shown;
    std::size_t i = 0;
    while (i < text.size()) {
        bool replaced = false;
        for (const auto& [copy, original] : folders_) {
            if (StartsAt(text, i, copy)) {
                shown += original;
                i += copy.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) shown += text[i++];
    }
    return shown;
}

}  // namespace morvane::tool
