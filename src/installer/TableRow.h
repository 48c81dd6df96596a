// One fetched database row: column name to value text, ordered by
// case-sensitive comparison of the names.
#pragma once

#include <map>
#include <string>

namespace morvane {

using TableRow = std::map<std::wstring, std::wstring>;

}  // namespace morvane
