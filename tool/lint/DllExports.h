// The names a Windows DLL exports, read from the bytes of its image: what
// lint checks the DLL stored in a package's Binary table against.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace morvane::tool {

// The export names of the PE image in `image` (32-bit or 64-bit), in the
// order of its name table; an empty list for an image without exports. No
// value when the bytes are not a PE image or its tables run outside them.
std::optional<std::vector<std::string>> DllExportNames(const std::string& image);

}  // namespace morvane::tool
