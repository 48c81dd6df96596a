// The three-way merge that takes the installation's change out of a file a
// user edited since: a table of the shapes an edit takes, with their line
// endings, and the cases it must refuse.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "merge/ThreeWayMerge.h"

namespace morvane {
namespace {

struct MergeCase {
    const char* name;
    std::wstring original;
    std::wstring left;
    std::wstring current;
    std::optional<std::wstring> expected;  // nothing: a conflict
};

const MergeCase kCases[] = {
    {"untouched since: the original comes back", L"a\nb\nc\n", L"a\nB\nc\n", L"a\nB\nc\n",
     L"a\nb\nc\n"},
    {"the user gave the original back already", L"a\nb\nc\n", L"a\nB\nc\n", L"a\nb\nc\n",
     L"a\nb\nc\n"},
    {"disjoint edits: the user's line stays, the installation's goes",
     L"one\ntwo\nthree\nfour\nfive\n", L"one\nTWO\nthree\nfour\nfive\n",
     L"one\nTWO\nthree\nfour\nFIVE by user\n", L"one\ntwo\nthree\nfour\nFIVE by user\n"},
    {"the user added lines elsewhere", L"[a]\nx=1\n\n[b]\ny=2\n", L"[a]\nx=9\n\n[b]\ny=2\n",
     L"[a]\nx=9\n\n[b]\ny=2\nz=3\nw=4\n", L"[a]\nx=1\n\n[b]\ny=2\nz=3\nw=4\n"},
    {"the user deleted a line the installation left alone", L"a\nb\nc\nd\ne\n", L"a\nB\nc\nd\ne\n",
     L"a\nB\nc\nd\n", L"a\nb\nc\nd\n"},
    {"the user deleted the line the installation changed", L"a\nb\nc\n", L"a\nB\nc\n", L"a\nc\n",
     std::nullopt},
    {"both changed the same line", L"a\nb\nc\n", L"a\nB\nc\n", L"a\nuser\nc\n", std::nullopt},
    {"the user's change next to the installation's", L"a\nb\nc\nd\n", L"a\nB\nc\nd\n",
     L"a\nB\nuser\nd\n", std::nullopt},
    {"an edit at the first line and at the last", L"first\nm1\nm2\nm3\nlast\n",
     L"FIRST\nm1\nm2\nm3\nlast\n", L"FIRST\nm1\nm2\nm3\nLAST\n", L"first\nm1\nm2\nm3\nLAST\n"},
    {"the installation's change at the last line, the user's at the first", L"first\nm1\nm2\nlast",
     L"first\nm1\nm2\nLAST", L"user\nm1\nm2\nLAST", L"user\nm1\nm2\nlast"},
    {"CRLF kept on every line", L"a\r\nb\r\nc\r\nd\r\n", L"a\r\nB\r\nc\r\nd\r\n",
     L"a\r\nB\r\nc\r\nuser\r\n", L"a\r\nb\r\nc\r\nuser\r\n"},
    {"mixed endings kept as they are", L"a\r\nb\nc\rd\r\ne", L"a\r\nB\nc\rd\r\ne",
     L"a\r\nB\nc\rd\r\nuser\n", L"a\r\nb\nc\rd\r\nuser\n"},
    {"an ending the user changed counts as a change of that line", L"a\nb\nc\n", L"a\nB\nc\n",
     L"a\r\nB\nc\n", std::nullopt},
    {"a line the installation appended goes, the user's edit above stays", L"a\nb\nc\n",
     L"a\nb\nc\nadded\n", L"a\nuser\nc\nadded\n", L"a\nuser\nc\n"},
    {"a line the installation appended and the user's line appended after it", L"a\nb\nc\n",
     L"a\nb\nc\nadded\n", L"a\nb\nc\nadded\nuser\n", std::nullopt},
    {"text outside the Basic Multilingual Plane and accents, as UTF-16 units",
     L"caf\u00e9\n\U0001F600\nz\n", L"CAF\u00c9\n\U0001F600\nz\n",
     L"CAF\u00c9\n\U0001F600\nz \u20ac\n", L"caf\u00e9\n\U0001F600\nz \u20ac\n"},
    {"a file the installation emptied, edited since", L"a\nb\n", L"", L"user\n", std::nullopt},
    {"an empty original the installation filled, edited since", L"", L"x\ny\n", L"x\ny\nuser\n",
     std::nullopt},
};

TEST(ThreeWayMerge, TableOfEdits) {
    for (const MergeCase& c : kCases) {
        EXPECT_EQ(MergeThreeWays(c.original, c.left, c.current), c.expected) << "case: " << c.name;
    }
}

// Two edits far apart in a long file, and one near the installation's edits
// within it: the line diff finds the same answer at scale.
TEST(ThreeWayMerge, LongFileWithScatteredEdits) {
    std::wstring original;
    for (int i = 0; i < 20000; ++i) original += L"line " + std::to_wstring(i) + L"\r\n";
    std::wstring left = original;
    const auto replace = [](std::wstring& text, const std::wstring& from, const std::wstring& to) {
        text.replace(text.find(from), from.size(), to);
    };
    replace(left, L"line 100\r\n", L"installed 100\r\n");
    replace(left, L"line 15000\r\n", L"installed 15000\r\n");
    std::wstring current = left;
    replace(current, L"line 5000\r\n", L"user 5000\r\n");
    replace(current, L"line 19999\r\n", L"");
    std::wstring expected = original;
    replace(expected, L"line 5000\r\n", L"user 5000\r\n");
    replace(expected, L"line 19999\r\n", L"");
    EXPECT_EQ(MergeThreeWays(original, left, current), expected);

    std::wstring touching = left;
    replace(touching, L"line 15001\r\n", L"user 15001\r\n");
    EXPECT_EQ(MergeThreeWays(original, left, touching), std::nullopt);
}

// Texts that differ on too many lines are refused rather than merged by a
// guess; the plain cases of such texts still come out.
TEST(ThreeWayMerge, DeclinesBeyondItsReach) {
    std::wstring original;
    std::wstring left;
    for (int i = 0; i < 3000; ++i) {
        original += L"o" + std::to_wstring(i) + L"\n";
        left += L"l" + std::to_wstring(i) + L"\n";
    }
    EXPECT_EQ(MergeThreeWays(original, left, left + L"user\n"), std::nullopt);
    EXPECT_EQ(MergeThreeWays(original, left, left), original);
}

}  // namespace
}  // namespace morvane
