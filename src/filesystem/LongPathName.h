// The long form of a path, under which one file has one name: two paths that
// reach the same file through 8.3 aliases, surplus backslashes or letter case
// differ afterwards only in letter case.
#pragma once

#include <string>

namespace morvane {

// NormalizePath of `path` with every 8.3 alias replaced by the name it stands
// for, as GetLongPathNameW gives it. The part of the path that does not exist
// yet (a file about to be created) follows the long form of the part that
// does, as given. False when the long form cannot be learnt for another reason
// than a missing file or folder: nothing may then be recorded under the name.
// Only a name with a tilde can be an alias (the system makes every alias of
// the name's first letters, a tilde and a number), so a path without one is
// its own long form and the system is not asked.
bool LongPathName(const std::wstring& path, std::wstring& longPath);

}  // namespace morvane
