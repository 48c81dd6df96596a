// Splices: applied in the text's own buffer when they all grow it or all
// shrink it, beside it otherwise, and always with the same result.
#include "structured/StructuredEdit.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace morvane {
namespace {

// The result built the plain way: the text between the splices copied, each
// splice's text in its place.
std::wstring BuiltBeside(const std::wstring& text, const std::vector<Splice>& sorted) {
    std::wstring out;
    std::size_t at = 0;
    for (const Splice& splice : sorted) {
        out += text.substr(at, splice.start - at) + splice.text;
        at = splice.end;
    }
    return out + text.substr(at);
}

TEST(ApplySplices, GivesTheSameResultWhicheverWayItApplies) {
    struct Case {
        const char* what;
        std::wstring text;
        std::vector<Splice> splices;
        std::wstring expected;
        std::size_t applied;
    };
    const std::vector<Case> cases = {
        {"as long as they were", L"aXbXc", {{1, 2, L"Y"}, {3, 4, L"Y"}}, L"aYbYc", 2},
        {"every one longer, at both ends too",
         L"a,b",
         {{0, 0, L"["}, {1, 2, L", "}, {3, 3, L"]"}},
         L"[a, b]",
         3},
        {"every one shorter, to the end", L"a, b, c", {{2, 3, L""}, {5, 7, L""}}, L"a,b,", 2},
        {"a shorter one after a longer: the text never shorter than before",
         L"abcd",
         {{0, 1, L"xyz"}, {2, 3, L""}},
         L"xyzbd",
         2},
        {"a longer one after a shorter: the text never longer than before",
         L"abcd",
         {{0, 2, L""}, {3, 4, L"DD"}},
         L"cDD",
         2},
        {"shorter, then longer than before: built beside",
         L"abcdef",
         {{0, 3, L""}, {4, 5, L"EEEEEE"}},
         L"dEEEEEEf",
         2},
        {"out of order, one within another dropped",
         L"0123456789",
         {{6, 8, L"x"}, {1, 5, L""}, {2, 3, L"never"}},
         L"05x89",
         2},
        {"into an empty text", L"", {{0, 0, L"new"}}, L"new", 1},
    };
    for (const Case& c : cases) {
        std::wstring text = c.text;
        EXPECT_EQ(ApplySplices(text, c.splices), c.applied) << c.what;
        EXPECT_EQ(text, c.expected) << c.what;
    }
}

TEST(ApplySplices, RandomSplicesGiveWhatBuildingBesideGives) {
    std::mt19937 random(20270105);
    for (int round = 0; round < 2000; ++round) {
        std::wstring text(random() % 40, L'a');
        for (wchar_t& c : text) c = static_cast<wchar_t>(L'a' + random() % 26);
        std::vector<Splice> splices;
        // Lengths drawn so that some rounds only grow, some only shrink and
        // some do both.
        const unsigned bias = random() % 3;
        for (std::size_t at = 0; at <= text.size();) {
            if (random() % 3 == 0) {
                const std::size_t length = std::min<std::size_t>(random() % 4, text.size() - at);
                const std::size_t grown = bias == 0   ? length + random() % 3
                                          : bias == 1 ? random() % (length + 1)
                                                      : random() % 6;
                splices.push_back({at, at + length, std::wstring(grown, L'Z')});
                at += length + 1;
            } else {
                ++at;
            }
        }
        const std::wstring expected = BuiltBeside(text, splices);
        std::wstring applied = text;
        EXPECT_EQ(ApplySplices(applied, splices), splices.size());
        ASSERT_EQ(applied, expected) << "round " << round;
    }
}

}  // namespace
}  // namespace morvane
