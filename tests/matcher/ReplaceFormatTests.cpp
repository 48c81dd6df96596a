// The groups a replacement names, as the formatter reads it: what the tool
// checks against the groups of a rule's expression.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "matcher/ReplaceFormat.h"
#include "support/TestFiles.h"

using morvane::test::Narrow;

namespace morvane {
namespace {

TEST(ReplaceFormat, ListsTheGroupNumbersItNames) {
    const struct {
        const wchar_t* format;
        std::vector<std::size_t> groups;
    } cases[] = {
        {L"plain", {}}, {L"$1 and $2", {1, 2}},  {L"$18080", {18}},  // two digits are always one
                                                                     // number
        {L"$01x", {1}}, {L"$$1 $& $` $' $", {}}, {L"$0", {0}},      {L"a$", {}},
    };
    for (const auto& c : cases) {
        // Listed whether or not the expression has the group.
        for (const std::size_t groups : {std::size_t{0}, std::size_t{1}, std::size_t{99}}) {
            EXPECT_EQ(ReplaceFormat(c.format, groups).ReferencedGroups(), c.groups)
                << Narrow(c.format) << " with " << groups << " groups";
        }
    }
}

}  // namespace
}  // namespace morvane
