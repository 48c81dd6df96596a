// Builders of a manager's sets and rules for tests that run the update pass
// without ActionData: each adds to the manager what the loader would.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "model/ContentRule.h"
#include "model/ReplaceRule.h"
#include "model/TxtManager.h"

namespace morvane::test {

// A set over `directory`; the reference holds until the next set is added.
inline FileSet& AddSet(TxtManager& manager, const std::wstring& key, const std::wstring& directory,
                       const std::wstring& fileName, std::int32_t options = 1) {
    FileSet set;
    set.Key = key;
    set.Directory = directory;
    set.FileName = fileName;
    set.Options = options;
    manager.FileSets.Add(std::move(set));
    return *manager.FileSets.Find(key);
}

inline const ReplaceRule* AddReplace(TxtManager& manager, FileSet& set, std::int32_t order,
                                     std::int32_t options, const wchar_t* find,
                                     const wchar_t* replace) {
    auto rule = std::make_unique<ReplaceRule>(set.Key, options, order, find, replace);
    const ReplaceRule* added = rule.get();
    set.Rules.push_back(added);
    manager.Rules.push_back(std::move(rule));
    return added;
}

inline void AddContent(TxtManager& manager, FileSet& set, std::int32_t order, std::int32_t options,
                       const wchar_t* text, std::int32_t encoding = 0) {
    auto rule = std::make_unique<ContentRule>(set.Key, options, order, text, encoding);
    set.Rules.push_back(rule.get());
    manager.Rules.push_back(std::move(rule));
}

}  // namespace morvane::test
