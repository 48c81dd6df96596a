// The system calls under the reader and the writer, as tables of samples with
// the answers kernel32 gives under Wine; the stand-in must give the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filesystem/Win32Api.h"

namespace {

#define BYTES(literal) std::string(literal, sizeof(literal) - 1)

std::vector<unsigned> Decode(UINT codePage, const std::string& bytes) {
    const int n =
        MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::vector<WCHAR> units(static_cast<std::size_t>(n > 0 ? n : 0));
    const int converted = MultiByteToWideChar(codePage, 0, bytes.data(),
                                              static_cast<int>(bytes.size()), units.data(), n);
    EXPECT_EQ(converted, n);
    return std::vector<unsigned>(units.begin(), units.end());
}

TEST(SystemConversions, Utf8WithFlagsZeroReplacesInvalidInput) {
    const struct {
        const char* name;
        std::string bytes;
        std::vector<unsigned> units;
    } cases[] = {
        {"stray continuation", "\x80", {0xFFFD}},
        {"lead at the end", "\xC3", {0xFFFD}},
        {"lead before ascii", "\xC3(", {0xFFFD, '('}},
        {"three-byte lead cut short", "\xE0\xA4", {0xFFFD}},
        {"three-byte lead before ascii",
         "\xE0\xA4"
         "A",
         {0xFFFD, 'A'}},
        {"encoded surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD}},
        {"four bytes", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"overlong two bytes", "\xC0\x80", {0xFFFD, 0xFFFD}},
        {"overlong three bytes", "\xE0\x80\x80", {0xFFFD, 0xFFFD}},
        {"invalid lead", "\xFF", {0xFFFD}},
        {"zero byte", BYTES("A\0B"), {'A', 0, 'B'}},
        {"mark is a character",
         "\xEF\xBB\xBF"
         "A",
         {0xFEFF, 'A'}},
        {"lead then valid pair", "\xC2\xC3\xA9", {0xFFFD, 0xE9}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decode(CP_UTF8, c.bytes), c.units) << "case: " << c.name;
    }
}

TEST(SystemConversions, AnsiCodePage1252) {
    ASSERT_EQ(GetACP(), 1252u) << "under Wine run with LANG=C.UTF-8";
    EXPECT_EQ(Decode(CP_ACP, "\x80\x81\x8D\x8F\x90\x9D\x9F\xA0\xFF"),
              (std::vector<unsigned>{0x20AC, 0x81, 0x8D, 0x8F, 0x90, 0x9D, 0x178, 0xA0, 0xFF}));
    const std::wstring text = {wchar_t(0x100),  wchar_t(0x416), wchar_t(0x20AC), wchar_t(0xFFFD),
                               wchar_t(0x3042), wchar_t(0x81),  wchar_t(0xE9),   wchar_t(0x2019),
                               wchar_t(0x152),  wchar_t(0x131), wchar_t(0xD800)};
    char out[32] = {};
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out,
                                      sizeof out, nullptr, &usedDefault);
    EXPECT_EQ(std::string(out, n > 0 ? n : 0), "A?\x80??\x81\xE9\x92\x8Ci?");
    EXPECT_TRUE(usedDefault);
}

// What the writer asks for to keep a character from turning into another:
// 1252 takes WC_NO_BEST_FIT_CHARS and reports a default character used in
// place of a best fit; UTF-8 is documented to refuse both.
TEST(SystemConversions, ConversionWithoutBestFit) {
    ASSERT_EQ(GetACP(), 1252u) << "under Wine run with LANG=C.UTF-8";
    const struct {
        const char* name;
        std::wstring text;
        std::string bytes;
        bool usedDefault;
    } cases[] = {
        {"held", {wchar_t(0xE9), wchar_t(0x20AC)}, "\xE9\x80", false},
        {"a best fit no more", {wchar_t(0x100)}, "?", true},
        {"dotless i", {wchar_t(0x131)}, "?", true},
        {"cyrillic", {wchar_t(0x416)}, "?", true},
    };
    for (const auto& c : cases) {
        char out[16] = {};
        BOOL usedDefault = FALSE;
        const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, c.text.data(),
                                          static_cast<int>(c.text.size()), out, sizeof out, nullptr,
                                          &usedDefault);
        EXPECT_EQ(std::string(out, n > 0 ? n : 0), c.bytes) << "case: " << c.name;
        EXPECT_EQ(usedDefault != FALSE, c.usedDefault) << "case: " << c.name;
    }
#ifndef _WIN32
    // Windows documents that UTF-8 refuses both (ERROR_INVALID_FLAGS,
    // ERROR_INVALID_PARAMETER), and the stand-in does so; Wine 8 converts
    // anyway. The writer never asks them of UTF-8, so either answer serves.
    const std::wstring text = L"x";
    char out[4] = {};
    BOOL usedDefault = FALSE;
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_NO_BEST_FIT_CHARS, text.data(), 1, out, sizeof out,
                                  nullptr, nullptr),
              0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    SetLastError(0);
    EXPECT_EQ(
        WideCharToMultiByte(CP_UTF8, 0, text.data(), 1, out, sizeof out, nullptr, &usedDefault), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
#endif
}

TEST(SystemConversions, IsTextUnicodeWithAllTests) {
    const struct {
        const char* name;
        std::string bytes;
        bool unicode;
    } cases[] = {
        {"one ascii unit", BYTES("A\0"), false},
        {"zero then ascii", BYTES("\0A"), true},
        {"two ascii bytes", "AB", false},
        {"one latin unit", BYTES("\xE9\0"), false},
        {"space unit", BYTES(" \0"), false},
        {"two ascii units", BYTES("A\0B\0"), true},
        {"ascii unit and zero unit", BYTES("A\0\0\0"), true},
        {"zero byte inside", BYTES("ab\0c"), true},
        {"line of text", BYTES("A\0\r\0\n\0"), true},
        {"latin units", BYTES("\xE9\0\xE8\0"), true},
        {"odd length", BYTES("A\0B"), false},
        {"words", BYTES("H\0i\0 \0t\0h\0e\0r\0e\0"), true},
        {"mark",
         BYTES("\xFF\xFE"
               "A\0"),
         true},
        {"swapped mark", BYTES("\xFE\xFF\0A"), false},
        {"mostly zero units", BYTES("A\0\0\0\0\0\0\0"), false},
        {"ascii ending in zero", BYTES("ABC\0"), false},
        {"ascii with zero padding", BYTES("ABCDEF\0\0"), false},
        {"ascii line ending in zero", BYTES("A\r\n\0"), false},
        {"ascii unit then ascii", BYTES("A\0AA"), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsTextUnicode(c.bytes.data(), static_cast<int>(c.bytes.size()), nullptr) != 0,
                  c.unicode)
            << "case: " << c.name;
    }
}

}  // namespace
