#include "merge/ValueMerge.h"

#include "structured/StructuredFailure.h"

namespace morvane {

std::optional<std::wstring> MergeValues(const ValueFormat& format,
                                        const std::vector<std::wstring>& paths,
                                        const std::wstring& original, const std::wstring& left,
                                        const std::wstring& current) {
    try {
        std::wstring merged = current;
        for (const std::wstring& path : paths) {
            const std::optional<std::wstring> now = format.read(current, path);
            if (format.read(left, path) != now) return std::nullopt;
            const std::optional<std::wstring> was = format.read(original, path);
            const std::optional<std::wstring> there = format.read(merged, path);
            if (was != there && !format.giveBack(merged, path, was, there)) return std::nullopt;
        }
        // Each value holds the original's text now, whatever the give-back
        // of the others did to it.
        for (const std::wstring& path : paths) {
            if (format.read(merged, path) != format.read(original, path)) return std::nullopt;
        }
        return merged;
    } catch (const StructuredFailure&) {
        return std::nullopt;
    }
}

}  // namespace morvane
