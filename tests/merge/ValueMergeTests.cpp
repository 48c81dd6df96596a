// The merge by value of a JSON or XML document that path rules changed: a
// table per format of what the user did since, against the text that comes
// out.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "merge/JsonValueMerge.h"
#include "merge/ValueMerge.h"
#include "merge/XmlValueMerge.h"

namespace {

using morvane::JsonValueFormat;
using morvane::MergeValues;
using morvane::XmlValueFormat;

struct Case {
    const char* name;
    std::vector<std::wstring> paths;  // JSON Pointers or XML paths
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
        EXPECT_EQ(MergeValues(JsonValueFormat(), c.paths, c.original, c.left, c.current), c.merged)
            << c.name;
    }
}

TEST(XmlValueMerge, TakesTheInstallationsValuesOutValueByValue) {
    const std::wstring port = L"/c/add[@key='port']/@value";
    const std::wstring original =
        L"<c>\n  <add key=\"port\" value=\"80\"/>\n  <add key=\"host\" value=\"a\"/>\n"
        L"  <level>debug</level>\n</c>\n";
    const std::wstring left =
        L"<c>\n  <add key=\"port\" value=\"8080\"/>\n  <add key=\"host\" value=\"a\"/>\n"
        L"  <level>debug</level>\n</c>\n";
    const Case cases[] = {
        {"left as installed", {port}, original, left, left, original},
        {"another value changed",
         {port},
         original,
         left,
         L"<c>\n  <add key=\"port\" value=\"8080\"/>\n  <add key=\"host\" value=\"b\"/>\n"
         L"  <level>trace</level>\n</c>\n",
         L"<c>\n  <add key=\"port\" value=\"80\"/>\n  <add key=\"host\" value=\"b\"/>\n"
         L"  <level>trace</level>\n</c>\n"},
        {"reformatted, an element and a comment added",
         {port},
         original,
         left,
         L"<c>\r\n<!-- mine -->\r\n<add   key='port' value='8080' />\r\n"
         L"<add key=\"host\" value=\"a\"/><extra x=\"1\"/>\r\n<level>debug</level></c>",
         L"<c>\r\n<!-- mine -->\r\n<add   key='port' value='80' />\r\n"
         L"<add key=\"host\" value=\"a\"/><extra x=\"1\"/>\r\n<level>debug</level></c>"},
        {"the installation's value changed",
         {port},
         original,
         left,
         L"<c>\n  <add key=\"port\" value=\"9090\"/>\n  <add key=\"host\" value=\"a\"/>\n"
         L"  <level>debug</level>\n</c>\n",
         std::nullopt},
        {"the installation's element deleted",
         {port},
         original,
         left,
         L"<c>\n  <add key=\"host\" value=\"a\"/>\n  <level>debug</level>\n</c>\n",
         std::nullopt},
        {"the same value written otherwise",
         {port},
         original,
         left,
         L"<c>\n  <add key=\"port\" value=\"&#56;080\"/>\n  <add key=\"host\" value=\"a\"/>\n"
         L"  <level>debug</level>\n</c>\n",
         std::nullopt},
        {"no longer well-formed",
         {port},
         original,
         left,
         L"<c>\n  <add key=\"port\" value=\"8080\"/>\n  <add key=\"host\" value=\"b\">\n</c>\n",
         std::nullopt},
        {"an element's text, the attribute beside it changed",
         {L"/c/level"},
         L"<c><level v=\"1\">debug</level></c>",
         L"<c><level v=\"1\">warning</level></c>",
         L"<c><level v=\"2\">warning</level></c>",
         L"<c><level v=\"2\">debug</level></c>"},
        {"an empty element made empty again",
         {L"/c/level"},
         L"<c><level/><n>1</n></c>",
         L"<c><level>on</level><n>1</n></c>",
         L"<c><level>on</level><n>2</n></c>",
         L"<c><level/><n>2</n></c>"},
        {"every element a path selects",
         {L"//add/@value"},
         L"<c><add value=\"1\"/><add value=\"2\"/></c>",
         L"<c><add value=\"x\"/><add value=\"x\"/></c>",
         L"<c><add value=\"x\" k=\"a\"/><add value=\"x\"/></c>",
         L"<c><add value=\"1\" k=\"a\"/><add value=\"2\"/></c>"},
        {"a path that selects one more element now",
         {L"//add/@value"},
         L"<c><add value=\"1\"/></c>",
         L"<c><add value=\"x\"/></c>",
         L"<c><add value=\"x\"/><add value=\"x\"/></c>",
         std::nullopt},
        {"an attribute the installation created goes",
         {L"/c/@debug"},
         L"<c a=\"1\"><n/></c>",
         L"<c a=\"1\" debug=\"true\"><n/></c>",
         L"<c a=\"1\" debug=\"true\"><n>2</n></c>",
         L"<c a=\"1\"><n>2</n></c>"},
        {"an attribute the installation deleted comes back",
         {L"/c/@debug"},
         L"<c debug=\"true\"><n/></c>",
         L"<c><n/></c>",
         L"<c><n>2</n></c>",
         L"<c debug=\"true\"><n>2</n></c>"},
        {"an element the installation created goes",
         {L"/c/log"},
         L"<c>\n  <n/>\n</c>",
         L"<c>\n  <n/>\n  <log>on</log>\n</c>",
         L"<c>\n  <n>2</n>\n  <log>on</log>\n</c>",
         L"<c>\n  <n>2</n>\n</c>"},
        {"two rules, one value touched by the user",
         {port, L"/c/level"},
         original,
         L"<c>\n  <add key=\"port\" value=\"8080\"/>\n  <add key=\"host\" value=\"a\"/>\n"
         L"  <level>warning</level>\n</c>\n",
         L"<c>\n  <add key=\"port\" value=\"8080\"/>\n  <add key=\"host\" value=\"a\"/>\n"
         L"  <level>error</level>\n</c>\n",
         std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MergeValues(XmlValueFormat(), c.paths, c.original, c.left, c.current), c.merged)
            << c.name;
    }
}

}  // namespace
