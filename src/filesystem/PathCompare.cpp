#include "filesystem/PathCompare.h"

#include <utility>

namespace morvane {

PathComparison ComparePaths(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return PathComparison::Different;
    // Equal texts need no case mapping.
    if (a == b) return PathComparison::Same;
    const CaseTable cases;
    return ComparePaths(a, b, cases);
}

PathComparison ComparePaths(const std::wstring& a, const std::wstring& b, const CaseTable& cases) {
    if (a.size() != b.size()) return PathComparison::Different;
    if (a == b) return PathComparison::Same;
    try {
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (cases.Upper(a[i]) != cases.Upper(b[i])) return PathComparison::Different;
        }
        return PathComparison::Same;
    } catch (const CaseMappingFailed&) {
        return PathComparison::Unknown;
    }
}

bool UpperCasePath(const std::wstring& path, const CaseTable& cases, std::wstring& upper) {
    std::wstring mapped = path;
    try {
        for (wchar_t& c : mapped) c = cases.Upper(c);
    } catch (const CaseMappingFailed&) {
        return false;
    }
    upper = std::move(mapped);
    return true;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return ComparePaths(a, b) == PathComparison::Same;
}

}  // namespace morvane
