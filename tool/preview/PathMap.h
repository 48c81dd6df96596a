// The preview runs the pass over copies of the files; what it prints names
// the files as the installation would. A PathMap turns the copies' folders
// back into the folders they stand for.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace morvane::tool {

class PathMap {
  public:
    // Text under `copy` stands for text under `original`.
    void Add(const std::wstring& copy, const std::wstring& original);
    // `text` with every copy folder replaced by its original, the longest
    // first (case-insensitive for ASCII letters, as Windows paths compare).
    std::wstring Shown(const std::wstring& text) const;

  private:
    std::vector<std::pair<std::wstring, std::wstring>> folders_;
};

}  // namespace morvane::tool
