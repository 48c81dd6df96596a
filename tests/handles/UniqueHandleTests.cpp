// The one handle owner: each valid handle is closed exactly once, whichever
// way ownership moves, and neither the kind's invalid value nor zero is ever
// closed.
#include "handles/UniqueHandle.h"

#include <gtest/gtest.h>

#include <vector>

namespace morvane {
namespace {

std::vector<int> closed;

// A kind whose invalid value is not zero, like kernel32's.
struct CountedTraits {
    using Value = int;
    static Value Invalid() { return -1; }
    static void Close(Value value) { closed.push_back(value); }
};
using Owner = UniqueHandle<CountedTraits>;

class UniqueHandleTest : public ::testing::Test {
  protected:
    void SetUp() override { closed.clear(); }
};

TEST_F(UniqueHandleTest, NeitherTheInvalidValueNorZeroIsAHandle) {
    for (const int value : {-1, 0}) {
        {
            Owner owner(value);
            EXPECT_FALSE(owner.IsValid()) << value;
            EXPECT_FALSE(owner) << value;
            owner.Reset();
        }
        EXPECT_TRUE(closed.empty()) << value;
    }
    EXPECT_EQ(Owner().Get(), -1);
}

TEST_F(UniqueHandleTest, EachHandleIsClosedOnceWhateverWayItGoes) {
    {
        Owner first(5);
        Owner second(std::move(first));
        EXPECT_EQ(first.Get(), -1);
        EXPECT_EQ(second.Get(), 5);
        Owner third(7);
        third = std::move(second);  // closes 7, takes 5
        EXPECT_EQ(closed, std::vector<int>{7});
        third = std::move(third);  // onto itself: nothing changes
        EXPECT_EQ(third.Get(), 5);
        third.Reset(9);  // closes 5
        EXPECT_EQ(closed, (std::vector<int>{7, 5}));
        *third.Put() = 11;  // Put closes 9 first
        EXPECT_EQ(closed, (std::vector<int>{7, 5, 9}));
        EXPECT_EQ(third.Release(), 11);  // given up, not closed
        EXPECT_FALSE(third);
        Owner last(13);
    }
    EXPECT_EQ(closed, (std::vector<int>{7, 5, 9, 13}));
}

}  // namespace
}  // namespace morvane
