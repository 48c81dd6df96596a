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
bool LongPathName(const std::wstring& path, std::wstring& longPath);

}  // namespace morvane
