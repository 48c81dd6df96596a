// The main of every test executable. In the native build each test starts on
// a stand-in platform in its initial state.
#include <gtest/gtest.h>

#ifndef _WIN32
#include "standin/Faults.h"

namespace {
class ResetStandins : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { standin::ResetAll(); }
    void OnTestEnd(const ::testing::TestInfo&) override { standin::ResetAll(); }
};
}  // namespace
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
#ifndef _WIN32
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetStandins);
#endif
    return RUN_ALL_TESTS();
}
