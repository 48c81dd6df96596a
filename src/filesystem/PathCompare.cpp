#include "filesystem/PathCompare.h"

#include "text/CaseTable.h"

namespace morvane {

PathComparison ComparePaths(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return PathComparison::Different;
    // Equal texts need no case mapping.
    if (a == b) return PathComparison::Same;
    try {
        const CaseTable cases;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (cases.Upper(a[i]) != cases.Upper(b[i])) return PathComparison::Different;
        }
        return PathComparison::Same;
    } catch (const CaseMappingFailed&) {
        return PathComparison::Unknown;
    }
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    return ComparePaths(a, b) == PathComparison::Same;
}

}  // namespace morvane
