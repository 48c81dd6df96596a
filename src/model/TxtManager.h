// The root of the text update engine: the file sets and update rules of one
// deferred action, built from the ActionData it received. It owns its file
// sets and rules; a file set owns its entries and refers to its rules.
#pragma once

#include "actiondata/ActionDataReader.h"
#include "model/FileSetList.h"
#include "model/UpdateRule.h"

#include <memory>
#include <string>
#include <vector>

namespace morvane {

// The modes of Load, one per deferred action.
struct LoadMode {
    static constexpr int Apply = 0;     // OnMorvaneConfig: the update pass
    static constexpr int Commit = 1;    // OnMorvaneCommit
    static constexpr int Rollback = 2;  // OnMorvaneRollback
};

class TxtManager {
  public:
    // An empty model.
    TxtManager() = default;
    // Destroys every FileSet (and with it its entries, not its rules), then
    // every rule.
    ~TxtManager();
    TxtManager(const TxtManager&) = delete;
    TxtManager& operator=(const TxtManager&) = delete;

    // Fills the model from the parsed `data`; call once. Every mode reads
    // ProductCode, RollbackDisabled and UpgradingProductCode from section 0.
    // In LoadMode::Apply it
    // also makes a FileSet of each row of section 1 (the first row of a Key
    // wins; the two test properties, when non-empty, replace every set's
    // Directory and FileName) and a rule of each row of section 2 (a
    // ContentRule or a ReplaceRule, as RuleKindOf its Options says), listed
    // in the set its SetKey names, if that set was loaded. Sets keep the
    // order of section 1, which is the order the update pass runs them in. A
    // missing section or field reads as empty, a malformed number as
    // FieldNumber reads it. Reports nothing, raises nothing beyond running
    // out of memory.
    void Load(const ActionDataReader& data, int mode);

    // The file sets in the order of the action data, each Key once. The
    // update pass visits them in this order.
    FileSetList FileSets;
    // Every rule loaded, in load order, also those whose set was not loaded.
    std::vector<std::unique_ptr<UpdateRule>> Rules;
    // Names the product's record in the backup registry store.
    std::wstring ProductCode;
    // Any non-empty value means that rollback is disabled.
    std::wstring RollbackDisabled;
    // In the removal of this version by a major upgrade: the product code of
    // the version that replaces it, which takes over its give-back store.
    std::wstring UpgradingProductCode;

  private:
    void LoadSets(const ActionDataReader& data, const ActionDataSection& rows,
                  const std::wstring& directoryOverride, const std::wstring& fileNameOverride);
    void LoadRules(const ActionDataReader& data, const ActionDataSection& rows);
    // Marks GivingBack each set whose Key is a line of `keys`.
    void MarkGivingBack(const std::wstring& keys);
};

}  // namespace morvane
