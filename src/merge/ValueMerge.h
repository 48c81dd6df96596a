// The three-way merge of a structured document by value, for files that path
// rules changed: each value the rules' paths name is given back as the
// original had it, and everything else in the file stays as the user left
// it. The format (JSON, XML) says how a path's value is read and how it is
// given back; the decision of what is merged and what is a conflict is made
// here, once for both. Pure text: it runs on decoded text and knows nothing
// of files.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace morvane {

struct ValueFormat {
    // The text of the value(s) `path` names in `text`, as they stand there;
    // none when it names none. Raises StructuredFailure for a text that is
    // not a document of the format.
    std::function<std::optional<std::wstring>(const std::wstring& text, const std::wstring& path)>
        read;
    // Gives `merged`, whose value at `path` reads `now`, the original's
    // value `was` back (set, deleted or made again). False when it cannot.
    std::function<bool(std::wstring& merged, const std::wstring& path,
                       const std::optional<std::wstring>& was,
                       const std::optional<std::wstring>& now)>
        giveBack;
};

// Takes the change of the values at `paths` out of `current`: each such
// value that `current` holds as `left` (what the installation wrote) does,
// text for text or absent alike, gets the original's back. Returns no text
// (a conflict) when `current` holds another text at one of them (the user
// changed a value the installation changed too), when one of the texts is
// no document of the format, or when a value cannot be given back or does
// not read as the original's afterwards. Every other unit of `current`
// stays as it is.
std::optional<std::wstring> MergeValues(const ValueFormat& format,
                                        const std::vector<std::wstring>& paths,
                                        const std::wstring& original, const std::wstring& left,
                                        const std::wstring& current);

}  // namespace morvane
