// The three-way merge of a JSON document by value, for files that JSON path
// rules changed: each value the rules name is given back as the original had
// it, and everything else in the file stays as the user left it. Pure text:
// it runs on decoded text and knows nothing of files.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace morvane {

// Takes the change of the values at `pointers` (JSON Pointers) out of
// `current`: each such value that `current` holds as `left` (what the
// installation wrote) does, byte for byte or absent alike, gets the
// original's text back, or goes when the original had none, or comes back
// when the installation deleted it. Returns no text (a conflict) when
// `current` holds another text at one of them (the user changed a value the
// installation changed too), when one of the texts is no JSON document, or
// when a value cannot be given back where it was (its parent is gone).
// Every other unit of `current` stays as it is.
std::optional<std::wstring> MergeJsonValues(const std::vector<std::wstring>& pointers,
                                            const std::wstring& original, const std::wstring& left,
                                            const std::wstring& current);

}  // namespace morvane
