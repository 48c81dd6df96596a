// Takes files out of a cabinet with the system's cabinet API (FDI in
// cabinet.dll).
#pragma once

#include <map>
#include <string>

namespace morvane::tool {

// Extracts from the cabinet file `cabinet` each entry that `targets` names
// (by its name in the cabinet) to the path given there; other entries are
// skipped. The folders of the targets must exist. False when the cabinet
// cannot be read or a target cannot be written.
bool ExtractCabinet(const std::wstring& cabinet,
                    const std::map<std::string, std::wstring>& targets);

}  // namespace morvane::tool
