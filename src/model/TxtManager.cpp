#include "model/TxtManager.h"

#include "actiondata/ActionDataSchema.h"
#include "model/ContentRule.h"
#include "model/FieldNumber.h"
#include "model/ReplaceRule.h"
#include "model/RuleKind.h"

namespace morvane {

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
    const ActionDataSection& properties = SectionAt(data, ActionDataSectionIndex::Properties);
    ProductCode = data.FindProperty(properties, PropertyName::ProductCode);
    RollbackDisabled = data.FindProperty(properties, PropertyName::RollbackDisabled);
    UpgradingProductCode = data.FindProperty(properties, PropertyName::UpgradingProductCode);
    const std::wstring directoryOverride =
        data.FindProperty(properties, PropertyName::TestDirectory);
    const std::wstring fileNameOverride = data.FindProperty(properties, PropertyName::TestFileName);
    if (mode != LoadMode::Apply) return;

    LoadSets(data, SectionAt(data, ActionDataSectionIndex::FileSets), directoryOverride,
             fileNameOverride);
    LoadRules(data, SectionAt(data, ActionDataSectionIndex::Rules));
    MarkGivingBack(data.FindProperty(properties, PropertyName::GiveBackSets));
}

void TxtManager::MarkGivingBack(const std::wstring& keys) {
    std::size_t start = 0;
    while (start < keys.size()) {
        std::size_t end = keys.find(L'\n', start);
        if (end == std::wstring::npos) end = keys.size();
        const std::wstring key = keys.substr(start, end - start);
        for (FileSet& set : FileSets) {
            if (set.Key == key) set.GivingBack = true;
        }
        start = end + 1;
    }
}

void TxtManager::LoadSets(const ActionDataReader& data, const ActionDataSection& rows,
                          const std::wstring& directoryOverride,
                          const std::wstring& fileNameOverride) {
    for (const ActionDataRow& row : rows) {
        FileSet set;
        set.Key = data.FieldAt(row, SetField::Key);
        // The component only matters to the install-time filter.
        set.FileName =
            fileNameOverride.empty() ? data.FieldAt(row, SetField::FileName) : fileNameOverride;
        set.ExcludedFileName = data.FieldAt(row, SetField::ExcludedFileName);
        set.Directory =
            directoryOverride.empty() ? data.FieldAt(row, SetField::Directory) : directoryOverride;
        set.Options = FieldNumber(data.FieldAt(row, SetField::Options));
        // The set already listed under the key stays; this one is dropped.
        FileSets.Add(std::move(set));
    }
}

void TxtManager::LoadRules(const ActionDataReader& data, const ActionDataSection& rows) {
    for (const ActionDataRow& row : rows) {
        const std::wstring& setKey = data.FieldAt(row, RuleField::SetKey);
        const std::int32_t options = FieldNumber(data.FieldAt(row, RuleField::Options));
        const std::int32_t order = FieldNumber(data.FieldAt(row, RuleField::Order));
        // A content rule's text comes from the FindPattern field.
        const std::wstring& text = data.FieldAt(row, RuleField::FindPattern);
        std::unique_ptr<UpdateRule> rule;
        if (RuleKindOf(options) == RuleKind::Content) {
            rule = std::make_unique<ContentRule>(
                setKey, options, order, text,
                FieldNumber(data.FieldAt(row, RuleField::FileEncoding)));
        } else {
            rule = std::make_unique<ReplaceRule>(setKey, options, order, text,
                                                 data.FieldAt(row, RuleField::ReplacePattern));
        }
        FileSet* set = FileSets.Find(setKey);
        if (set != nullptr) set->Rules.push_back(rule.get());
        Rules.push_back(std::move(rule));
    }
}

}  // namespace morvane
