#include "TxtManager.h"

#include "ContentRule.h"
#include "FieldNumber.h"
#include "ReplaceRule.h"

namespace morvane {

const wchar_t* const kTestDirectoryProperty = L"QX_TEST_MORVANE_DIRECTORY";
const wchar_t* const kTestFileNameProperty = L"QX_TEST_MORVANE_FILE_NAME";

namespace {

// Section `index` of the data, or an empty one when the data has fewer (the
// CustomActionData was empty or malformed): the rest of the engine then has
// nothing to do instead of failing.
const ActionDataSection& SectionAt(const ActionDataReader& data, std::size_t index) {
    static const ActionDataSection kNoRows;
    const std::vector<ActionDataSection>& sections = data.Sections();
    return index < sections.size() ? sections[index] : kNoRows;
}

}  // namespace

TxtManager::~TxtManager() {
    // Sets first: they refer to the rules.
    FileSets.clear();
    Rules.clear();
}

void TxtManager::Load(const ActionDataReader& data, int mode) {
    const ActionDataSection& properties = SectionAt(data, 0);
    ProductCode = data.FindProperty(properties, L"ProductCode");
    RollbackDisabled = data.FindProperty(properties, L"RollbackDisabled");
    const std::wstring directoryOverride = data.FindProperty(properties, kTestDirectoryProperty);
    const std::wstring fileNameOverride = data.FindProperty(properties, kTestFileNameProperty);
    if (mode != LoadMode::Apply) return;

    LoadSets(data, SectionAt(data, 1), directoryOverride, fileNameOverride);
    LoadRules(data, SectionAt(data, 2));
}

void TxtManager::LoadSets(const ActionDataReader& data, const ActionDataSection& rows,
                          const std::wstring& directoryOverride,
                          const std::wstring& fileNameOverride) {
    for (const ActionDataRow& row : rows) {
        FileSet set;
        set.Key = data.FieldAt(row, 0);
        // Field 1, the component, only matters to the install-time filter.
        set.FileName = fileNameOverride.empty() ? data.FieldAt(row, 2) : fileNameOverride;
        set.ExcludedFileName = data.FieldAt(row, 3);
        set.Directory = directoryOverride.empty() ? data.FieldAt(row, 4) : directoryOverride;
        set.Options = FieldNumber(data.FieldAt(row, 5));
        // The set already stored under the key stays; this one is dropped.
        const std::wstring key = set.Key;
        FileSets.try_emplace(key, std::move(set));
    }
}

void TxtManager::LoadRules(const ActionDataReader& data, const ActionDataSection& rows) {
    for (const ActionDataRow& row : rows) {
        const std::wstring& setKey = data.FieldAt(row, 0);
        const std::int32_t options = FieldNumber(data.FieldAt(row, 3));
        const std::int32_t order = FieldNumber(data.FieldAt(row, 4));
        std::unique_ptr<UpdateRule> rule;
        if ((options & (RuleOption::CreateIfMissing | RuleOption::AppendText)) != 0) {
            rule = std::make_unique<ContentRule>(setKey, options, order, data.FieldAt(row, 1),
                                                 FieldNumber(data.FieldAt(row, 5)));
        } else {
            rule = std::make_unique<ReplaceRule>(setKey, options, order, data.FieldAt(row, 1),
                                                 data.FieldAt(row, 2));
        }
        const auto set = FileSets.find(setKey);
        if (set != FileSets.end()) set->second.Rules.push_back(rule.get());
        Rules.push_back(std::move(rule));
    }
}

}  // namespace morvane
