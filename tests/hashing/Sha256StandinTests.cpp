// Every call of the system's hash functions that fails raises the engine's
// Exception naming the call, and releases what was had by then.
#include "hashing/Sha256.h"

#include <gtest/gtest.h>

#include <cstring>

#include "errors/Exception.h"
#include "standin/Faults.h"
#include "standin/HashingControl.h"

namespace morvane {
namespace {

TEST(Sha256Faults, EachFailedCallRaisesAndLeavesNoHandleOpen) {
    for (const char* call : {"BCryptOpenAlgorithmProvider", "BCryptCreateHash", "BCryptHashData",
                             "BCryptFinishHash"}) {
        standin::ClearFaults();
        standin::FailCall(call);
        try {
            Sha256Of("abc", 3);
            ADD_FAILURE() << call << " failed and a digest came back";
        } catch (const Exception& e) {
            EXPECT_NE(e.Message.find(std::wstring(call, call + std::strlen(call))),
                      std::wstring::npos)
                << call;
        }
        EXPECT_EQ(standin::OpenHashingHandles(), 0u) << call;
    }
}

TEST(Sha256Faults, ReleasesBothHandles) {
    Sha256Of("abc", 3);
    EXPECT_EQ(standin::CallsOf("BCryptDestroyHash").size(), 1u);
    EXPECT_EQ(standin::CallsOf("BCryptCloseAlgorithmProvider").size(), 1u);
    EXPECT_EQ(standin::OpenHashingHandles(), 0u);
}

}  // namespace
}  // namespace morvane
