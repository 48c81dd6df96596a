#include "windows/PackageActionData.h"

#include "actiondata/TableSerializer.h"
#include "installer/DatabaseView.h"

namespace morvane::tool {

std::optional<ActionDataReader> ReadPackageActionData(MSIHANDLE session) {
    DatabaseView view(session);
    const SerializedText data = SerializeActionData(session, view);
    if (data.Refused()) return std::nullopt;
    ActionDataReader reader = ActionDataReader::FromText(data.text);
    if (!reader.Parse()) return std::nullopt;
    return reader;
}

}  // namespace morvane::tool
