// While a share is held, hashes on any thread use one algorithm provider,
// opened at the first hash and closed with the last share; an open that
// fails raises for that hash alone and is tried again by the next.
#include "hashing/SharedProvider.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "errors/Exception.h"
#include "hashing/Sha256.h"
#include "standin/Faults.h"
#include "standin/HashingControl.h"

namespace morvane {
namespace {

TEST(SharedSha256Provider, OneProviderForEveryHashOfTheShare) {
    standin::ClearFaults();
    standin::ClearCallLog();
    const Sha256Digest alone = Sha256Of("abc", 3);
    {
        const SharedSha256Provider share;
        EXPECT_EQ(Sha256Of("abc", 3), alone);
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i) {
            threads.emplace_back([&] {
                for (int j = 0; j < 25; ++j) EXPECT_EQ(Sha256Of("abc", 3), alone);
            });
        }
        for (std::thread& thread : threads) thread.join();
        {
            const SharedSha256Provider overlapping;
            Sha256Of("abc", 3);
        }
        // The provider outlives an inner share and is still the one.
        Sha256Of("abc", 3);
        EXPECT_EQ(standin::CallsOf("BCryptOpenAlgorithmProvider").size(), 2u);
        EXPECT_EQ(standin::CallsOf("BCryptCloseAlgorithmProvider").size(), 1u);
    }
    EXPECT_EQ(standin::CallsOf("BCryptCloseAlgorithmProvider").size(), 2u);
    EXPECT_EQ(standin::OpenHashingHandles(), 0u);
}

TEST(SharedSha256Provider, FailedOpenRaisesAndIsTriedAgain) {
    standin::ClearFaults();
    standin::ClearCallLog();
    {
        const SharedSha256Provider share;
        standin::FailCall("BCryptOpenAlgorithmProvider");
        EXPECT_THROW(Sha256Of("abc", 3), Exception);
        const Sha256Digest digest = Sha256Of("abc", 3);
        EXPECT_EQ(Sha256Hex(digest),
                  L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        EXPECT_EQ(standin::CallsOf("BCryptOpenAlgorithmProvider").size(), 2u);
    }
    EXPECT_EQ(standin::OpenHashingHandles(), 0u);
}

}  // namespace
}  // namespace morvane
