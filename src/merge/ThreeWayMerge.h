// The three-way merge by lines that gives a file back at uninstall without
// losing what a user changed in it since the installation. Pure text: it runs
// on decoded text of any encoding and knows nothing of files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvane {

// A line is its text with its own ending ("\r\n", "\n" or a lone "\r"; the last line may have
// none), so that every ending comes out of a merge as it went in, whatever the mix.
//
// Takes the change that turned `original` into `left` (what the installation wrote) out of
// `current` (what the file holds now), keeping every change made since: the result is `current`
// with the lines the installation changed given back as `original` had them. Returns no text
// (a conflict) when a change made since touches lines the installation changed, or lies right
// next to them, so that which text the lines should hold cannot be told; also when the texts
// differ in more places than the merge follows (about a thousand differing lines), where it
// declines rather than guess. When `current` equals `left`, the result is `original`; when the
// installation's change is already gone from `current`, the result is `current`.
std::optional<std::wstring> MergeThreeWays(std::wstring_view original, std::wstring_view left,
                                           std::wstring_view current);

}  // namespace morvane
