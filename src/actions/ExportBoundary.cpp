#include "actions/ExportBoundary.h"

namespace morvane {

UINT RunAtBoundary(ExportWork work, MSIHANDLE install, UINT onFailure) noexcept {
    try {
        return work(install);
    } catch (...) {
        return onFailure;
    }
}

}  // namespace morvane
