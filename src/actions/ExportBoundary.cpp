#include "actions/ExportBoundary.h"

#include "hashing/SharedProvider.h"

namespace morvane {

UINT RunAtBoundary(ExportWork work, MSIHANDLE install, UINT onFailure) noexcept {
    try {
        // Every hash of the action's work uses one algorithm provider.
        const SharedSha256Provider hashing;
        return work(install);
    } catch (...) {
        return onFailure;
    }
}

}  // namespace morvane
