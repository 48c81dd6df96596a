#include "hashing/SharedProvider.h"

#include <mutex>

#include "hashing/HashStatus.h"

namespace morvane {
namespace {

struct Share {
    std::mutex mutex;
    int holders = 0;
    AlgorithmProvider provider;
};

Share& TheShare() {
    static Share share;
    return share;
}

void OpenSha256Provider(AlgorithmProvider& provider) {
    CheckHashStatus(
        BCryptOpenAlgorithmProvider(provider.Put(), BCRYPT_SHA256_ALGORITHM, nullptr, 0),
        L"BCryptOpenAlgorithmProvider");
}

}  // namespace

SharedSha256Provider::SharedSha256Provider() {
    Share& share = TheShare();
    const std::lock_guard<std::mutex> lock(share.mutex);
    ++share.holders;
}

SharedSha256Provider::~SharedSha256Provider() {
    Share& share = TheShare();
    const std::lock_guard<std::mutex> lock(share.mutex);
    if (--share.holders == 0) share.provider.Reset();
}

BCRYPT_ALG_HANDLE Sha256ProviderFor(AlgorithmProvider& own) {
    Share& share = TheShare();
    std::unique_lock<std::mutex> lock(share.mutex);
    if (share.holders == 0) {
        lock.unlock();
        OpenSha256Provider(own);
        return own.Get();
    }
    // Opened into a handle of its own first, so that a failed open leaves
    // the share without a provider and the next hash tries again.
    if (!share.provider) {
        AlgorithmProvider opened;
        OpenSha256Provider(opened);
        share.provider = std::move(opened);
    }
    return share.provider.Get();
}

}  // namespace morvane
