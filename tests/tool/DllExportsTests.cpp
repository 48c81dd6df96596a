// The export names lint reads from the DLL in a package, over a small PE
// image made here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "lint/DllExports.h"

namespace morvane::tool {
namespace {

void Put32(std::string& image, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}
void Put16(std::string& image, std::size_t at, std::uint32_t value) {
    image[at] = static_cast<char>(value & 0xFF);
    image[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// A 32-bit image with one section (RVA 0x1000 at file offset 0x200) that
// holds an export table naming OnA and OnB.
std::string TwoExportImage() {
    std::string image(0x400, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    Put32(image, 0x3C, 0x40);
    image.replace(0x40, 4, std::string("PE\0\0", 4));
    const std::size_t coff = 0x44;
    Put16(image, coff, 0x14C);
    Put16(image, coff + 2, 1);
    Put16(image, coff + 16, 0xE0);
    const std::size_t optional = coff + 20;
    Put16(image, optional, 0x10B);
    Put32(image, optional + 96, 0x1000);
    Put32(image, optional + 100, 0x100);
    const std::size_t section = optional + 0xE0;
    Put32(image, section + 8, 0x200);
    Put32(image, section + 12, 0x1000);
    Put32(image, section + 16, 0x200);
    Put32(image, section + 20, 0x200);
    Put32(image, 0x200 + 24, 2);
    Put32(image, 0x200 + 32, 0x1040);
    Put32(image, 0x240, 0x1080);
    Put32(image, 0x244, 0x1090);
    image.replace(0x280, 4, std::string("OnA\0", 4));
    image.replace(0x290, 4, std::string("OnB\0", 4));
    return image;
}

TEST(DllExports, ReadsTheNameTable) {
    const auto names = DllExportNames(TwoExportImage());
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(*names, (std::vector<std::string>{"OnA", "OnB"}));
}

TEST(DllExports, AnImageWithoutExportsHasNone) {
    std::string image = TwoExportImage();
    Put32(image, 0x44 + 20 + 96, 0);
    const auto names = DllExportNames(image);
    ASSERT_TRUE(names.has_value());
    EXPECT_TRUE(names->empty());
}

TEST(DllExports, BytesThatAreNoImageOrEndTooEarlyGiveNothing) {
    std::string notMz = TwoExportImage();
    notMz[0] = 'X';
    std::string badSignature = TwoExportImage();
    badSignature[0x41] = 'X';
    std::string nameOutside = TwoExportImage();
    Put32(nameOutside, 0x244, 0x9000);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", std::string()},
        {"text", std::string("just some text, not a DLL")},
        {"no MZ", notMz},
        {"no PE signature", badSignature},
        {"cut inside the name table", TwoExportImage().substr(0, 0x242)},
        {"name outside every section", nameOutside},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(DllExportNames(c.bytes).has_value()) << "case: " << c.name;
}

}  // namespace
}  // namespace morvane::tool
