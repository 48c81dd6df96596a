// ActionData texts for tests, written the way the immediate action writes
// them: properties, then the rows of QX_MorvaneSet, then those of QX_Morvane.
#pragma once

#include <string>
#include <vector>

namespace morvane::test {

struct SetRow {
    std::wstring key, fileName, excluded, directory;
    int options;
};

struct RuleRow {
    std::wstring set, find, replace;
    int options, order, fileEncoding;
};

// Section 0 holds ProductCode `product` and RollbackDisabled
// `rollbackDisabled`, the two test properties empty.
std::wstring ActionDataText(const std::vector<SetRow>& sets, const std::vector<RuleRow>& rules,
                            const std::wstring& product,
                            const std::wstring& rollbackDisabled = L"");

}  // namespace morvane::test
