// PROPERTY=VALUE settings of the tool's command line, in their order: the
// session opened on a package sets each as a command line would.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace morvane::tool {

using PropertySettings = std::vector<std::pair<std::wstring, std::wstring>>;

}  // namespace morvane::tool
