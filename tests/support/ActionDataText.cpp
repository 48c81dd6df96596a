#include "ActionDataText.h"

namespace morvane::test {
namespace {

std::wstring Join(const std::vector<std::wstring>& parts, wchar_t separator) {
    std::wstring out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += separator;
        out += parts[i];
    }
    return out;
}

}  // namespace

std::wstring ActionDataText(const std::vector<SetRow>& sets, const std::vector<RuleRow>& rules,
                            const std::wstring& product, const std::wstring& rollbackDisabled) {
    const std::vector<std::wstring> properties = {
        Join({L"ProductCode", product}, L'\1'),
        Join({L"RollbackDisabled", rollbackDisabled}, L'\1'),
        Join({L"QX_TEST_MORVANE_FILE_NAME", L""}, L'\1'),
        Join({L"QX_TEST_MORVANE_DIRECTORY", L""}, L'\1')};
    std::vector<std::wstring> setRows;
    for (const SetRow& s : sets) {
        setRows.push_back(
            Join({s.key, L"Comp", s.fileName, s.excluded, s.directory, std::to_wstring(s.options)},
                 L'\1'));
    }
    std::vector<std::wstring> ruleRows;
    for (const RuleRow& r : rules) {
        ruleRows.push_back(Join({r.set, r.find, r.replace, std::to_wstring(r.options),
                                 std::to_wstring(r.order), std::to_wstring(r.fileEncoding)},
                                L'\1'));
    }
    return Join({Join(properties, L'\2'), Join(setRows, L'\2'), Join(ruleRows, L'\2')}, L'\3');
}

}  // namespace morvane::test
