// The main of every test executable. In the native build each test starts on
// a stand-in platform in its initial state. Every test's files go when it ends.
#include <gtest/gtest.h>

#include "support/TestFiles.h"
#include "support/TestLinks.h"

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

// A link left in a test folder would lead the folder's removal round a loop or
// out of the folder: the links go first.
class RemoveLinks : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { morvane::test::RemoveLinksMade(); }
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    // Listeners hear of a test's end in reverse order: the stand-ins are reset
    // (their handles on the files closed), then the links go, then the files.
    listeners.Append(new RemoveTestFiles);
    listeners.Append(new RemoveLinks);
#ifndef _WIN32
    listeners.Append(new ResetStandins);
#endif
    return RUN_ALL_TESTS();
}
