// The conversions done a vector at a time give what their unit-by-unit forms
// give, and the code-page conversions that use them give what one call of
// the system over the whole input gives: on random input of every length and
// at every offset, ASCII runs long and short between other characters,
// invalid UTF-8 and lone surrogates included.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "text/CodePage.h"
#include "text/VectorText.h"
#include "support/RandomCases.h"

namespace morvane {
namespace {

using test::RandomNumbers;

// The length of a run of ASCII: mostly up to 40, now and then up to 9,000,
// longer than the runs the code-page conversions convert on their own.
std::uint32_t AsciiRun(RandomNumbers& random) {
    return random.Below(16) == 0 ? random.Below(9000) : random.Below(41);
}

// Bytes in runs: ASCII, then a few bytes of anything.
std::vector<unsigned char> RandomBytes(RandomNumbers& random, std::size_t most) {
    std::vector<unsigned char> bytes;
    const std::size_t length = random.Below(static_cast<std::uint32_t>(most));
    while (bytes.size() < length) {
        const std::uint32_t ascii = AsciiRun(random);
        for (std::uint32_t i = 0; i < ascii; ++i)
            bytes.push_back(static_cast<unsigned char>(random.Below(0x80)));
        const std::uint32_t other = random.Below(4);
        for (std::uint32_t i = 0; i < other; ++i)
            bytes.push_back(static_cast<unsigned char>(random.Below(0x100)));
    }
    bytes.resize(length);
    return bytes;
}

// Units in runs: ASCII, then letters beyond it, surrogates and far units.
std::wstring RandomUnits(RandomNumbers& random, std::size_t most) {
    static const wchar_t kOthers[] = {0x00E9, 0x00FC, 0x20AC, 0x0436, 0x4E2D, 0xD83D,
                                      0xDE00, 0xFFFD, 0x0080, 0x00FF, 0x0100, 0xFFFF};
    std::wstring units;
    const std::size_t length = random.Below(static_cast<std::uint32_t>(most));
    while (units.size() < length) {
        const std::uint32_t ascii = AsciiRun(random);
        for (std::uint32_t i = 0; i < ascii; ++i) units += static_cast<wchar_t>(random.Below(0x80));
        const std::uint32_t other = random.Below(4);
        for (std::uint32_t i = 0; i < other; ++i) {
            units += kOthers[random.Below(sizeof kOthers / sizeof kOthers[0])];
        }
    }
    units.resize(length);
    return units;
}

TEST(VectorText, VectorFormsGiveWhatTheUnitByUnitFormsGive) {
    RandomNumbers random(20261226);
    for (int round = 0; round < 4000; ++round) {
        const std::vector<unsigned char> bytes = RandomBytes(random, 200);
        const std::wstring units = RandomUnits(random, 100);
        const std::size_t n = bytes.size();
        const std::size_t m = units.size();
        const std::string where = "round " + std::to_string(round);

        EXPECT_EQ(AsciiBytesAtStart(bytes.data(), n),
                  unit_by_unit::AsciiBytesAtStart(bytes.data(), n))
            << where;
        EXPECT_EQ(AsciiUnitsAtStart(units.data(), m),
                  unit_by_unit::AsciiUnitsAtStart(units.data(), m))
            << where;

        std::wstring widened(n, L'?');
        std::wstring expectedWide(n, L'?');
        WidenAscii(bytes.data(), n, &widened[0]);
        unit_by_unit::WidenAscii(bytes.data(), n, &expectedWide[0]);
        EXPECT_TRUE(widened == expectedWide) << where;

        std::vector<unsigned char> narrowed(m, 1);
        std::vector<unsigned char> expectedNarrow(m, 1);
        NarrowAscii(units.data(), m, narrowed.data());
        unit_by_unit::NarrowAscii(units.data(), m, expectedNarrow.data());
        EXPECT_EQ(narrowed, expectedNarrow) << where;

        for (const bool highByteFirst : {false, true}) {
            std::wstring decoded(n / 2, L'?');
            std::wstring expectedDecoded(n / 2, L'?');
            UnitsFromUtf16(bytes.data(), n / 2, highByteFirst, &decoded[0]);
            unit_by_unit::UnitsFromUtf16(bytes.data(), n / 2, highByteFirst, &expectedDecoded[0]);
            EXPECT_TRUE(decoded == expectedDecoded) << where;

            std::vector<unsigned char> encoded(2 * m, 1);
            std::vector<unsigned char> expectedEncoded(2 * m, 1);
            Utf16FromUnits(units.data(), m, highByteFirst, encoded.data());
            unit_by_unit::Utf16FromUnits(units.data(), m, highByteFirst, expectedEncoded.data());
            EXPECT_EQ(encoded, expectedEncoded) << where;
        }
    }
}

std::wstring WholeBySystem(const std::vector<unsigned char>& bytes, UINT codePage) {
    const char* chars = reinterpret_cast<const char*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    const int needed = ::MultiByteToWideChar(codePage, 0, chars, length, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(needed > 0 ? needed : 0), L'\0');
    if (needed > 0) ::MultiByteToWideChar(codePage, 0, chars, length, &text[0], needed);
    return text;
}

std::string WholeBySystem(const std::wstring& units, UINT codePage) {
    const int length = static_cast<int>(units.size());
    const int needed =
        ::WideCharToMultiByte(codePage, 0, units.data(), length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(needed > 0 ? needed : 0), '\0');
    if (needed > 0) {
        ::WideCharToMultiByte(codePage, 0, units.data(), length, &bytes[0], needed, nullptr,
                              nullptr);
    }
    return bytes;
}

// The code pages compared: UTF-8 and the single-byte ANSI ones, and under
// Windows double-byte ones too, whose second bytes may lie below 0x80 right
// after a lead byte, where no cut may fall.
std::vector<UINT> ComparedCodePages() {
    std::vector<UINT> pages = {CP_UTF8, CP_ACP, 1252u};
#ifdef _WIN32
    for (const UINT page : {932u, 936u, 949u, 950u}) pages.push_back(page);
#endif
    return pages;
}

TEST(VectorText, CodePageConversionsGiveWhatOneSystemCallGives) {
    RandomNumbers random(20261227);
    for (const UINT codePage : ComparedCodePages()) {
        for (int round = 0; round < 1500; ++round) {
            // Every fourth input long enough to hold long runs of ASCII.
            const std::size_t most = round % 4 == 0 ? 30000 : 300;
            const std::vector<unsigned char> bytes = RandomBytes(random, most);
            const std::wstring units = RandomUnits(random, most);
            const std::string where =
                "code page " + std::to_string(codePage) + " round " + std::to_string(round);
            EXPECT_TRUE(ToWide(reinterpret_cast<const char*>(bytes.data()), bytes.size(),
                               codePage) == WholeBySystem(bytes, codePage))
                << where;
            EXPECT_EQ(ToMultiByte(units.data(), units.size(), codePage),
                      WholeBySystem(units, codePage))
                << where;
        }
    }
}

}  // namespace
}  // namespace morvane
