#include <gtest/gtest.h>
#include "support/TestFiles.h"
using namespace morvane::test;
TEST(Smoke, FilesRoundTrip) {
    const std::wstring dir = NewTestDirectory();
    WriteBytes(dir + L"a\\b.txt", "hello");
    EXPECT_EQ(ReadBytes(dir + L"a\\b.txt"), "hello");
}
