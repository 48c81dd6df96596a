// The main of every test executable. In the native build each test starts on
// a stand-in platform in its initial state. Every test's files go when it ends.
#include <gtest/gtest.h>

#include "support/TestFiles.h"

#ifndef _WIN32
#include "standin/Faults.h"
#endif

namespace {
#ifndef _WIN32
class ResetStandins : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { standin::ResetAll(); }
    void OnTestEnd(const ::testing::TestInfo&) override { standin::ResetAll(); }
};
#endif

class RemoveTestFiles : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { morvane::test::RemoveTestDirectories(); }
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    // Listeners hear of a test's end in reverse order: the stand-ins are reset
    // (their handles on the files closed) before the files go.
    listeners.Append(new RemoveTestFiles);
#ifndef _WIN32
    listeners.Append(new ResetStandins);
#endif
    return RUN_ALL_TESTS();
}
