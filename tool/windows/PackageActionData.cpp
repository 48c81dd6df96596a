#include "windows/PackageActionData.h"

#include "actiondata/TableSerializer.h"
#include "errors/Exception.h"
#include "installer/DatabaseView.h"

namespace morvane::tool {

std::optional<ActionDataReader> ReadPackageActionData(MSIHANDLE session) {
    DatabaseView view(session);
    std::wstring data;
    try {
        data = SerializeActionData(session, view);
    } catch (const Exception&) {
        // A value the text cannot carry (RefusedValue).
        return std::nullopt;
    }
    ActionDataReader reader = ActionDataReader::FromText(data);
    if (!reader.Parse()) return std::nullopt;
    return reader;
}

}  // namespace morvane::tool
