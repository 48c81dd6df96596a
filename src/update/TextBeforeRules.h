// What a file's text was before its rules ran, kept so that the update pass
// can tell afterwards, exactly, whether the rules changed it.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "filesystem/HeldFile.h"
#include "textfile/TextEncoding.h"

namespace morvane {

class TextBeforeRules {
  public:
    // Texts up to this many units are kept as a copy.
    static constexpr std::size_t kCopyLimit = std::size_t{8} << 20;

    // Keeps a copy of `text` when it has at most `copyLimit` units. A longer
    // text is not copied, since a second copy would double what the update
    // of a large file holds in memory while its rules run; only its length
    // is kept, and the file itself stands for it.
    // The copy is made in the room `room` holds, if any.
    explicit TextBeforeRules(const std::wstring& text, std::size_t copyLimit = kCopyLimit,
                             std::wstring room = std::wstring());

    // Whether `text` is unit for unit the text before the rules. A text of
    // another length never is. Of a long text of the same length, the file
    // the update holds is read again from its start, a piece at a time, and
    // decoded as `encoding` for the comparison; when that read fails, the
    // answer is false and `readable` false. `readable` is true otherwise.
    bool Unchanged(const std::wstring& text, const HeldFile& file, TextEncoding encoding,
                   bool& readable) const;
    // The same with the file read again by its name.
    bool Unchanged(const std::wstring& text, const std::wstring& path, TextEncoding encoding,
                   bool& readable) const;
    // Gives up the copy's room, for the next file's; Unchanged no longer
    // answers afterwards.
    std::wstring ReleaseRoom() { return std::move(copy_); }

  private:
    std::size_t length_;
    bool copied_;
    std::wstring copy_;
};

}  // namespace morvane
