// One SHA-256 algorithm provider shared by every hasher while an action
// runs, so that a pass that hashes thousands of files opens it once and not
// twice a file. The provider is opened at the first hash inside the share and
// closed when the last share ends; a provider handle may be used from several
// threads at once. An open that fails raises for the hash that asked and is
// tried again by the next one: a failure is never kept. Outside any share
// each hasher opens and closes a provider of its own.
#pragma once

#include "hashing/HashHandles.h"

namespace morvane {

// Held for the length of an action's work (on the export's thread). Shares
// may overlap; the provider lives until the last one ends. Every hasher made
// inside a share must be gone before it ends.
class SharedSha256Provider {
  public:
    SharedSha256Provider();
    ~SharedSha256Provider();
    SharedSha256Provider(const SharedSha256Provider&) = delete;
    SharedSha256Provider& operator=(const SharedSha256Provider&) = delete;
};

// The provider a hasher uses: the shared one while a share is held (opened
// now if it is not yet), else one opened into `own`, which the hasher keeps.
// Raises the engine's Exception when the provider cannot be opened.
BCRYPT_ALG_HANDLE Sha256ProviderFor(AlgorithmProvider& own);

}  // namespace morvane
