// The file sets of one TxtManager, in the order the action data lists them,
// each Key at most once. The update pass runs them in this order, so a set
// sees what the sets before it created or changed.
#pragma once

#include "model/FileSet.h"

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace morvane {

class FileSetList {
  public:
    // Appends `set` unless a set with its Key is listed already; that set
    // stays and `set` is dropped. True when appended.
    bool Add(FileSet set);

    // The set listed under `key`, or null.
    FileSet* Find(const std::wstring& key);
    const FileSet* Find(const std::wstring& key) const;
    // The set listed under `key`; std::out_of_range when there is none.
    const FileSet& at(const std::wstring& key) const;

    // Drops every set for which `drop` answers true; the others keep their
    // order.
    void RemoveIf(const std::function<bool(const FileSet&)>& drop);

    std::size_t size() const { return sets_.size(); }
    bool empty() const { return sets_.empty(); }
    void clear();

    std::vector<FileSet>::iterator begin() { return sets_.begin(); }
    std::vector<FileSet>::iterator end() { return sets_.end(); }
    std::vector<FileSet>::const_iterator begin() const { return sets_.begin(); }
    std::vector<FileSet>::const_iterator end() const { return sets_.end(); }

  private:
    std::vector<FileSet> sets_;
    // Key to position in sets_.
    std::unordered_map<std::wstring, std::size_t> positions_;
};

}  // namespace morvane
