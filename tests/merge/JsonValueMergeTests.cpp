// The merge by value of a JSON document that JSON path rules changed: a table
// of what the user did since, against the text that comes out.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "merge/JsonValueMerge.h"

namespace {

using morvane::MergeJsonValues;

struct Case {
    const char* name;
    std::vector<std::wstring> pointers;
    std::wstring original, left, current;
    std::optional<std::wstring> merged;  // none: a conflict
};

TEST(JsonValueMerge, TakesTheInstallationsValuesOutValueByValue) {
    const std::wstring original = L"{\"level\": \"debug\", \"size\": 10, \"home\": \"C:\"}";
    const std::wstring left = L"{\"level\": \"warning\", \"size\": 10, \"home\": \"C:\"}";
    const Case cases[] = {
        {"left as installed", {L"/level"}, original, left, left, original},
        {"another value on the same line",
         {L"/level"},
         original,
         left,
         L"{\"level\": \"warning\", \"size\": 20, \"home\": \"D:\"}",
         L"{\"level\": \"debug\", \"size\": 20, \"home\": \"D:\"}"},
        {"a member added and comments",
         {L"/level"},
         original,
         left,
         L"{\"level\": \"warning\", /* mine */ \"size\": 10, \"home\": \"C:\", \"x\": [1]}",
         L"{\"level\": \"debug\", /* mine */ \"size\": 10, \"home\": \"C:\", \"x\": [1]}"},
        {"the installation's value changed",
         {L"/level"},
         original,
         left,
         L"{\"level\": \"error\", \"size\": 10, \"home\": \"C:\"}",
         std::nullopt},
        {"the installation's value deleted",
         {L"/level"},
         original,
         left,
         L"{\"size\": 10, \"home\": \"C:\"}",
         std::nullopt},
        {"the same value written otherwise",
         {L"/size"},
         L"{\"size\": 10}",
         L"{\"size\": 20}",
         L"{\"size\": 2e1}",
         std::nullopt},
        {"two rules, one value touched by the user",
         {L"/level", L"/size"},
         original,
         L"{\"level\": \"warning\", \"size\": 30, \"home\": \"C:\"}",
         L"{\"level\": \"warning\", \"size\": 31, \"home\": \"C:\"}",
         std::nullopt},
        {"a value the installation created goes",
         {L"/new"},
         L"{\"a\": 1}",
         L"{\"a\": 1, \"new\": true}",
         L"{\"a\": 2, \"new\": true}",
         L"{\"a\": 2}"},
        {"a value the installation deleted comes back",
         {L"/old"},
         L"{\"a\": 1, \"old\": [1, 2]}",
         L"{\"a\": 1}",
         L"{\"a\": 2}",
         L"{\"a\": 2,\"old\": [1, 2]}"},
        {"nested values",
         {L"/log/level"},
         L"{\"log\": {\"level\": 1}, \"n\": 0}",
         L"{\"log\": {\"level\": 2}, \"n\": 0}",
         L"{\"log\": {\"level\": 2, \"mine\": 1}, \"n\": 5}",
         L"{\"log\": {\"level\": 1, \"mine\": 1}, \"n\": 5}"},
        {"no JSON document now", {L"/level"}, original, left, L"level=warning", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MergeJsonValues(c.pointers, c.original, c.left, c.current), c.merged) << c.name;
    }
}

}  // namespace
