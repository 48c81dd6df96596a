// Keeps the values of hidden properties off the screen: everything the tool
// prints goes through a mask that replaces each occurrence of such a value by
// the property's name in brackets. Files the tool writes are never masked.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace morvane::tool {

class SecretMask {
  public:
    // Hides `value` behind "[name]". Empty values hide nothing.
    void Hide(const std::wstring& name, const std::wstring& value);

    // `text` with every occurrence of a hidden value replaced. Where two
    // values overlap the longer one wins, so a value that holds another is
    // hidden whole.
    std::wstring Apply(const std::wstring& text) const;

    // The names in MsiHiddenProperties: separated by semicolons, blanks
    // around a name dropped.
    static std::vector<std::wstring> HiddenNames(const std::wstring& list);

  private:
    std::vector<std::pair<std::wstring, std::wstring>> secrets_;  // value, replacement
};

}  // namespace morvane::tool
