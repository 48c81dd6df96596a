#include "model/FileSetList.h"

#include <stdexcept>

namespace morvane {

bool FileSetList::Add(FileSet set) {
    const auto added = positions_.try_emplace(set.Key, sets_.size());
    if (!added.second) return false;
    try {
        sets_.push_back(std::move(set));
    } catch (...) {
        positions_.erase(added.first);
        throw;
    }
    return true;
}

FileSet* FileSetList::Find(const std::wstring& key) {
    const auto it = positions_.find(key);
    return it == positions_.end() ? nullptr : &sets_[it->second];
}

const FileSet* FileSetList::Find(const std::wstring& key) const {
    const auto it = positions_.find(key);
    return it == positions_.end() ? nullptr : &sets_[it->second];
}

const FileSet& FileSetList::at(const std::wstring& key) const {
    const FileSet* set = Find(key);
    if (set == nullptr) throw std::out_of_range("no file set under this key");
    return *set;
}

void FileSetList::RemoveIf(const std::function<bool(const FileSet&)>& drop) {
    std::vector<FileSet> kept;
    for (FileSet& set : sets_) {
        if (!drop(set)) kept.push_back(std::move(set));
    }
    sets_ = std::move(kept);
    positions_.clear();
    for (std::size_t i = 0; i < sets_.size(); ++i) positions_.emplace(sets_[i].Key, i);
}

void FileSetList::clear() {
    sets_.clear();
    positions_.clear();
}

}  // namespace morvane
