// The vector scan of a literal search gives, from every starting place, the
// place the unit-by-unit search gives: on random texts of units that fold
// alike across blocks (the Kelvin sign and "k", the Angstrom sign and "å"),
// letters of other scripts and units of blocks the search does not look at.
// (The platform folds neither sign: a mapping that does not lead back is not
// made. The search must not take that for granted.)
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "text/CaseTable.h"
#include "matcher/LiteralSearch.h"
#include "support/RandomCases.h"

namespace morvane {
namespace {

// Units that texts and literals are made of: ASCII letters in both cases,
// Latin-1 letters, Cyrillic and Greek letters in both cases, signs that fold
// into another block, and units with no case in far blocks.
const wchar_t kUnits[] = {0x00FF, 0x0178, L'a',   L'A',   L'k',   L'K',   L'z',   L' ',
                          L'\n',  0x00E5, 0x00C5, 0x00E9, 0x00C9, 0x212A, 0x212B, 0x2126,
                          0x03C9, 0x03A9, 0x0436, 0x0416, 0x0130, 0x0131, L'i',   L'I',
                          0xFF21, 0xFF41, 0xD83D, 0xDE00, 0x4E2D, 0x0000};

using test::RandomNumbers;

wchar_t RandomUnit(RandomNumbers& random) {
    return kUnits[random.Below(sizeof kUnits / sizeof kUnits[0])];
}

TEST(LiteralSearch, VectorScanFindsWhatTheUnitByUnitSearchFinds) {
    const CaseTable table;
    RandomNumbers random(20261226);
    int found = 0;
    for (int round = 0; round < 3000; ++round) {
        const bool matchCase = random.Below(3) == 0;
        std::wstring literal(1 + random.Below(4), L'\0');
        for (wchar_t& unit : literal) unit = RandomUnit(random);
        if (!matchCase) {
            for (wchar_t& unit : literal) unit = table.Lower(unit);
        }
        // Texts built mostly from the literal's own units, in every case, so
        // that matches and near misses are common at every lane position.
        std::wstring text(random.Below(90), L'\0');
        for (wchar_t& unit : text) {
            const wchar_t own = literal[random.Below(static_cast<std::uint32_t>(literal.size()))];
            unit = random.Below(3) == 0 ? RandomUnit(random)
                                        : (random.Below(2) == 0 ? own : table.Upper(own));
        }
        const LiteralSearch search(literal, matchCase, table);
        for (std::size_t from = 0; from <= text.size() + 1; ++from) {
            const std::size_t expected = search.FindUnitByUnit(text.data(), text.size(), from);
            ASSERT_EQ(search.Find(text.data(), text.size(), from), expected)
                << "round " << round << " from " << from << " matchCase " << matchCase;
            if (expected != std::wstring::npos) ++found;
        }
    }
    EXPECT_GT(found, 10000);
}

// Reference answers for the cases the random texts are there to explore: a
// capital in another block than its small letter, and a match in the last
// units of a text that fills no whole vector.
TEST(LiteralSearch, FindsUnitsThatFoldIntoTheLiteralFromOtherBlocks) {
    const CaseTable table;
    struct Case {
        const char* name;
        std::wstring text;
        std::wstring literal;
        bool matchCase;
        std::size_t expected;
    };
    const std::wstring kelvin(1, static_cast<wchar_t>(0x212A));
    const std::wstring yCapital(1, static_cast<wchar_t>(0x0178));
    const std::wstring ySmall(1, static_cast<wchar_t>(0x00FF));
    const Case cases[] = {
        {"capital Y diaeresis in its own block", L"0123456789abcdef" + yCapital + L"es",
         ySmall + L"es", false, 16},
        {"capital kept apart with case", L"0123456789abcdef" + yCapital + L"es", ySmall + L"es",
         true, std::wstring::npos},
        {"Kelvin sign is not k", L"0123456789abcdef" + kelvin + L"ey", L"key", false,
         std::wstring::npos},
        {"match in the last units",
         L"0123456789abcdefgh"
         L"KEY",
         L"key", false, 18},
        {"literal longer than the text", L"ke", L"key", false, std::wstring::npos},
    };
    for (const Case& c : cases) {
        const LiteralSearch search(c.literal, c.matchCase, table);
        EXPECT_EQ(search.Find(c.text.data(), c.text.size(), 0), c.expected) << "case: " << c.name;
        EXPECT_EQ(search.FindUnitByUnit(c.text.data(), c.text.size(), 0), c.expected)
            << "case: " << c.name;
    }
}

}  // namespace
}  // namespace morvane
