#include "windows/PreviewCommand.h"

#include "windows/Console.h"

namespace morvane::tool {

int RunPreview(const CommandLine&) {
    ErrorLine(L"morvane: preview is not built yet");
    return 2;
}

}  // namespace morvane::tool
