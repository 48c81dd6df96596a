// Detection, reading and writing of text files over a table of byte samples,
// with the same expectations for the stand-in and for kernel32 under Wine
// (whose ANSI code page must be 1252: LANG=C, C.UTF-8 or en_US.UTF-8).
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <new>
#include <string>

#include "filesystem/FileHandle.h"
#include "filesystem/LinkCheck.h"
#include "filesystem/Win32Api.h"
#include "support/TestFiles.h"
#include "support/TextFileProbes.h"
#include "textfile/EncodingDetector.h"
#include "textfile/RoundTrip.h"
#include "textfile/TextFileReader.h"
#include "textfile/TextFileWriter.h"

#ifndef _WIN32
#include <unistd.h>

#include "standin/DriveMap.h"
#endif

using morvane::test::DetectFileEncoding;
using morvane::test::EncodeText;
using morvane::test::FileExists;
using morvane::test::NewTestDirectory;
using morvane::test::ReadBytes;
using morvane::test::RemoveFile;
using morvane::test::WriteBytes;
using morvane::test::WritesBackUnchanged;

namespace morvane {
namespace {

// Byte strings from literals that may hold zero bytes.
#define BYTES(literal) std::string(literal, sizeof(literal) - 1)

// How a test writes the files it made itself: no place to compare with.
WriteMode OwnFile(bool createNew = false) {
    WriteMode mode;
    mode.createNew = createNew;
    mode.callersOwn = true;
    return mode;
}

std::wstring Units(std::initializer_list<unsigned> units) {
    std::wstring text;
    for (const unsigned u : units) text += static_cast<wchar_t>(u);
    return text;
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        out += digits[b >> 4];
        out += digits[b & 15];
        out += ' ';
    }
    return out;
}

std::string HexUnits(const std::wstring& text) {
    std::string out;
    for (const wchar_t c : text) {
        char buffer[8];
        snprintf(buffer, sizeof buffer, "%04X ", static_cast<unsigned>(c));
        out += buffer;
    }
    return out;
}

void ExpectAnsiCodePage1252() {
    ASSERT_EQ(GetACP(), 1252u) << "these samples assume the ANSI code page 1252; under Wine "
                                  "run with LANG=C.UTF-8";
}

struct Sample {
    const char* name;
    std::string bytes;
    TextEncoding detected;
    bool readable;
    TextEncoding read;  // the encoding ReadTextFile reports
    std::wstring text;  // not checked when empty for a sample that does not round-trip
    // Written back unchanged in its encoding, the text gives these bytes.
    bool roundTrips = true;
};

const std::string kLong255 = std::string(255, 'a');

const Sample kSamples[] = {
    {"empty file", "", TextEncoding::Ansi, true, TextEncoding::Ansi, L""},
    {"utf-16le mark", BYTES("\xFF\xFE\x41\x00"), TextEncoding::Utf16LeBom, true,
     TextEncoding::Utf16LeBom, L"A"},
    {"utf-16be mark", BYTES("\xFE\xFF\x00\x41"), TextEncoding::Utf16BeBom, true,
     TextEncoding::Utf16BeBom, L"A"},
    {"utf-8 mark", "\xEF\xBB\xBF\x41", TextEncoding::Utf8Bom, true, TextEncoding::Utf8Bom, L"A"},
    {"mark of utf-32le is taken as utf-16le", BYTES("\xFF\xFE\x00\x00"), TextEncoding::Utf16LeBom,
     true, TextEncoding::Utf16LeBom, Units({0})},
    {"utf-16be of even length", BYTES("\xFE\xFF\x00\x41\x00\x42\xD8\x3D"), TextEncoding::Utf16BeBom,
     true, TextEncoding::Utf16BeBom, Units({0x41, 0x42, 0xD83D})},
    {"utf-16le unpaired surrogate passes", BYTES("\xFF\xFE\x00\xD8\x41\x00"),
     TextEncoding::Utf16LeBom, true, TextEncoding::Utf16LeBom, Units({0xD800, 0x41})},
    {"utf-8 two-byte sequence", "\xC3\xA9", TextEncoding::Utf8, true, TextEncoding::Utf8,
     Units({0xE9})},
    {"utf-8 text", "h\xC3\xA9llo \xE2\x82\xAC", TextEncoding::Utf8, true, TextEncoding::Utf8,
     Units({'h', 0xE9, 'l', 'l', 'o', ' ', 0x20AC})},
    {"an E0 lead is not utf-8", "A\xE0\xA4\xA8", TextEncoding::Ansi, true, TextEncoding::Ansi,
     Units({'A', 0xE0, 0xA4, 0xA8})},
    {"a four-byte sequence is not utf-8", "\xF0\x9F\x98\x80", TextEncoding::Ansi, true,
     TextEncoding::Ansi, Units({0xF0, 0x178, 0x2DC, 0x20AC})},
    {"a stray continuation byte", "A\x80", TextEncoding::Ansi, true, TextEncoding::Ansi,
     Units({'A', 0x20AC})},
    {"a C0 lead", "\xC0\x80", TextEncoding::Ansi, true, TextEncoding::Ansi, Units({0xC0, 0x20AC})},
    {"bytes 1252 leaves undefined", "\x81\x8D\x8F\x90\x9D", TextEncoding::Ansi, true,
     TextEncoding::Ansi, Units({0x81, 0x8D, 0x8F, 0x90, 0x9D})},
    // A NUL outside UTF-16 makes a file no text file (ReadOutcome::Binary).
    {"a zero byte inside ansi",
     BYTES("A\x00"
           "B"),
     TextEncoding::Ansi, false, TextEncoding::Ansi, L""},
    {"a zero first byte",
     BYTES("\x00"
           "A"),
     TextEncoding::Ansi, false, TextEncoding::Ansi, L""},
    {"utf-16le without mark",
     BYTES("A\x00"
           "B\x00"),
     TextEncoding::Utf16Le, true, TextEncoding::Utf16Le, L"AB"},
    {"utf-16le without mark, latin letters", BYTES("\xE9\x00\xE8\x00"), TextEncoding::Utf16Le, true,
     TextEncoding::Utf16Le, Units({0xE9, 0xE8})},
    {"utf-16le without mark, one unit is too little", BYTES("A\x00"), TextEncoding::Ansi, false,
     TextEncoding::Ansi, L""},
    {"mostly zero units are not utf-16", BYTES("A\x00\x00\x00\x00\x00\x00\x00"), TextEncoding::Ansi,
     false, TextEncoding::Ansi, L""},
    {"a lead at the end of the 256-byte sample", kLong255 + "\xC3\xA9", TextEncoding::Utf8, true,
     TextEncoding::Utf8, std::wstring(255, L'a') + Units({0xE9})},
    // The check passes these as UTF-8, but the whole content is not: read as
    // UTF-8 they would be written back with U+FFFD in place of their bytes.
    {"ansi ending in a lead byte", "caf\xE9", TextEncoding::Utf8, true, TextEncoding::Utf8, L"",
     false},
    {"a C1 lead", "\xC1\x81", TextEncoding::Utf8, true, TextEncoding::Utf8, L"", false},
    // These would not come back as they are either.
    // The last byte of odd-length UTF-16 becomes a unit of its own.
    {"odd-length utf-16le", BYTES("\xFF\xFE\x41\x00\x42"), TextEncoding::Utf16LeBom, true,
     TextEncoding::Utf16LeBom, Units({0x41, 0x42}), false},
    {"odd-length utf-16be", BYTES("\xFE\xFF\x00\x41\x42"), TextEncoding::Utf16BeBom, true,
     TextEncoding::Utf16BeBom, Units({0x41, 0x4200}), false},
    {"invalid utf-8 after a mark", "\xEF\xBB\xBF\x41\x80", TextEncoding::Utf8Bom, true,
     TextEncoding::Utf8Bom, L"", false},
};

TEST(TextFile, DetectAndRead) {
    ExpectAnsiCodePage1252();
    const std::wstring dir = NewTestDirectory();
    for (const Sample& c : kSamples) {
        const std::wstring path = dir + L"sample.txt";
        WriteBytes(path, c.bytes);
        EXPECT_EQ(DetectFileEncoding(path), c.detected) << "case: " << c.name;
        TextEncoding encoding = static_cast<TextEncoding>(99);
        std::wstring text = L"before";
        EXPECT_EQ(ReadTextFile(path, encoding, text), c.readable) << "case: " << c.name;
        EXPECT_EQ(encoding, c.read) << "case: " << c.name;
        if (c.roundTrips || !c.text.empty()) {
            EXPECT_EQ(HexUnits(text), HexUnits(c.readable ? c.text : L"before"))
                << "case: " << c.name;
        }
    }
}

// Whatever is read and written back unchanged in the encoding it was read in
// comes back byte for byte, whether the file is replaced or created; where it
// would not, WritesBackUnchanged says so before anything is written.
TEST(TextFile, ReadAndWrittenBackUnchangedIsByteIdentical) {
    ExpectAnsiCodePage1252();
    const std::wstring dir = NewTestDirectory();
    for (const Sample& c : kSamples) {
        if (!c.readable) continue;
        const std::wstring path = dir + L"sample.txt";
        WriteBytes(path, c.bytes);
        TextEncoding encoding = TextEncoding::Ansi;
        std::wstring text;
        ASSERT_TRUE(ReadTextFile(path, encoding, text)) << "case: " << c.name;
        EXPECT_EQ(WritesBackUnchanged(path, encoding, text), c.roundTrips) << "case: " << c.name;
        if (!c.roundTrips) continue;
        EXPECT_TRUE(WriteTextFile(path, text, encoding, false)) << "case: " << c.name;
        EXPECT_EQ(Hex(ReadBytes(path)), Hex(c.bytes)) << "case: " << c.name;
        RemoveFile(dir + L"copy.txt");
        EXPECT_TRUE(WriteTextFile(dir + L"copy.txt", text, encoding, true)) << "case: " << c.name;
        EXPECT_EQ(Hex(ReadBytes(dir + L"copy.txt")), Hex(c.bytes)) << "case: " << c.name;
    }
}

// A NUL byte outside UTF-16 makes a file no text file, wherever it lies:
// its bytes are not decoded, and the reading stops at the first NUL.
TEST(TextFile, AFileWithANulThatIsNotUtf16IsBinary) {
    const std::wstring path = NewTestDirectory() + L"sample.bin";
    const struct {
        const char* name;
        std::string bytes;
        ReadOutcome outcome;
    } cases[] = {
        {"a program's header", BYTES("MZ\x90\x00\x03\x00\x00\x00old"), ReadOutcome::Binary},
        {"utf-8 with a mark and a NUL", BYTES("\xEF\xBB\xBFold\x00"), ReadOutcome::Binary},
        {"a NUL past the first piece", std::string(5u << 20, 'a') + BYTES("\x00"),
         ReadOutcome::Binary},
        {"utf-16le with a mark", BYTES("\xFF\xFEo\0l\0d\0"), ReadOutcome::Read},
        {"utf-16be with a mark", BYTES("\xFE\xFF\0o\0l\0d"), ReadOutcome::Read},
        {"utf-16le by detection", BYTES("o\0l\0d\0=\0x\0"), ReadOutcome::Read},
        {"no NUL", "old", ReadOutcome::Read},
    };
    for (const auto& c : cases) {
        WriteBytes(path, c.bytes);
        TextFileContent content;
        content.text = L"before";
        EXPECT_EQ(ReadTextFile(path, content), c.outcome) << "case: " << c.name;
        if (c.outcome == ReadOutcome::Binary) {
            EXPECT_EQ(content.text, L"before") << "case: " << c.name;
        } else {
            EXPECT_EQ(content.text.find(L"old"), 0u) << "case: " << c.name;
        }
    }
}

// In the ANSI code page a character is written as itself or not at all: a
// best fit ("A" for U+0100) or the default character would change the file
// where no rule asked for it. The file keeps what it held.
TEST(TextFile, AnsiTakesOnlyCharactersItHoldsAsThemselves) {
    ExpectAnsiCodePage1252();
    const std::wstring path = NewTestDirectory() + L"sample.ini";
    const struct {
        const char* name;
        std::wstring text;
        std::string bytes;  // empty: refused
    } cases[] = {
        {"latin-1 and the euro", Units({'k', '=', 0xE9, 0x20AC}), "k=\xE9\x80"},
        {"cyrillic", Units({'k', '=', 0x416}), ""},
        {"a letter 1252 has only a best fit for", Units({'k', '=', 0x100}), ""},
        {"a lone surrogate", Units({'k', '=', 0xD800}), ""},
        {"a pair", Units({'k', '=', 0xD83D, 0xDE00}), ""},
        {"a question mark of its own", L"k=?", "k=?"},
    };
    for (const auto& c : cases) {
        WriteBytes(path, "old");
        const WriteMode mode = OwnFile();
        WriteFailure failure = WriteFailure::Unknown;
        const bool written =
            WriteTextFile(path, WholeText(c.text), TextEncoding::Ansi, mode, failure);
        EXPECT_EQ(written, !c.bytes.empty()) << "case: " << c.name;
        EXPECT_EQ(failure == WriteFailure::NotHeld, c.bytes.empty()) << "case: " << c.name;
        EXPECT_EQ(Hex(ReadBytes(path)), Hex(c.bytes.empty() ? "old" : c.bytes))
            << "case: " << c.name;
        EXPECT_EQ(Hex(EncodeText(c.text, TextEncoding::Ansi)), Hex(c.bytes)) << "case: " << c.name;
    }
}

// Detection from bytes in memory gives what detection of the file gives.
TEST(TextFile, DetectionInMemoryAgreesWithTheFile) {
    const std::wstring path = NewTestDirectory() + L"sample.txt";
    for (const Sample& c : kSamples) {
        WriteBytes(path, c.bytes);
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
        EXPECT_EQ(DetectEncoding(bytes, c.bytes.size()), c.detected) << "case: " << c.name;
    }
}

// Only "not found" makes a file missing; any other failure to open it is a
// failed read, since the file may well be there.
TEST(TextFile, OnlyNotFoundIsMissing) {
    const std::wstring dir = NewTestDirectory();
    WriteBytes(dir + L"held.txt", "held");
    WriteBytes(dir + L"sub\\a.txt", "in a folder");
    const FileHandle holder(CreateFileW((dir + L"held.txt").c_str(), GENERIC_READ, 0, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder.IsValid());
    const struct {
        const char* name;
        std::wstring path;
        ReadOutcome outcome;
    } cases[] = {
        {"no such file", dir + L"none.txt", ReadOutcome::Missing},
        {"no such folder", dir + L"nodir\\none.txt", ReadOutcome::Missing},
        {"a folder", dir + L"sub", ReadOutcome::Failed},
        {"held open by another process", dir + L"held.txt", ReadOutcome::Failed},
        {"a name the system refuses", dir + L"a<b.txt", ReadOutcome::Failed},
        {"a file", dir + L"sub\\a.txt", ReadOutcome::Read},
    };
    for (const auto& c : cases) {
        TextFileContent content;
        EXPECT_EQ(ReadTextFile(c.path, content), c.outcome) << "case: " << c.name;
    }
}

// The round-trip check is a function of the bytes after the mark, their
// encoding and the text decoded from them.
TEST(TextFile, RoundTrips) {
    ExpectAnsiCodePage1252();
    // A run of non-ASCII units longer than the check encodes in one piece,
    // with a surrogate pair where the piece would end.
    const std::wstring longRun = std::wstring(65535, L'\u00e9') + Units({0xD83D, 0xDE00}) +
                                 std::wstring(10, L'\u00e9') + L"z";
    std::string longRunBytes;
    for (int i = 0; i < 65535; ++i) longRunBytes += "\xC3\xA9";
    longRunBytes += "\xF0\x9F\x98\x80";
    for (int i = 0; i < 10; ++i) longRunBytes += "\xC3\xA9";
    longRunBytes += "z";
    const struct {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
        std::wstring text;
        bool roundTrips;
    } cases[] = {
        {"nothing", "", TextEncoding::Utf8, L"", true},
        {"ascii as ansi", "abc", TextEncoding::Ansi, L"abc", true},
        {"1252 letters", "caf\xE9 \x80", TextEncoding::Ansi,
         Units({'c', 'a', 'f', 0xE9, ' ', 0x20AC}), true},
        {"an ascii unit differs", "abd", TextEncoding::Ansi, L"abc", false},
        {"more bytes than the text gives", "abcd", TextEncoding::Utf8, L"abc", false},
        {"fewer bytes than the text gives", "ab", TextEncoding::Utf8, L"abc", false},
        {"utf-8 letters", "h\xC3\xA9llo \xE2\x82\xAC", TextEncoding::Utf8Bom,
         Units({'h', 0xE9, 'l', 'l', 'o', ' ', 0x20AC}), true},
        {"utf-8 surrogate pair", "\xF0\x9F\x98\x80", TextEncoding::Utf8, Units({0xD83D, 0xDE00}),
         true},
        {"invalid utf-8 decoded as U+FFFD",
         "a\xFF"
         "b",
         TextEncoding::Utf8, Units({'a', 0xFFFD, 'b'}), false},
        {"a long run of letters with a pair at the piece's end", longRunBytes, TextEncoding::Utf8,
         longRun, true},
        {"utf-16le", BYTES("A\0\xE9\0"), TextEncoding::Utf16LeBom, Units({'A', 0xE9}), true},
        {"utf-16be", BYTES("\0A\xD8\x3D"), TextEncoding::Utf16Be, Units({'A', 0xD83D}), true},
        {"utf-16 of odd length", BYTES("A\0B"), TextEncoding::Utf16Le, L"AB", false},
        {"utf-16 unit differs", BYTES("A\0B\0"), TextEncoding::Utf16Le, L"AC", false},
        {"a code outside the seven", "abc", static_cast<TextEncoding>(7), L"abc", false},
    };
    for (const auto& c : cases) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
        EXPECT_EQ(RoundTrips(bytes, c.bytes.size(), c.encoding, c.text), c.roundTrips)
            << "case: " << c.name;
    }
}

// The comparison with a file read a piece at a time, for texts too large to
// keep a copy of; pieces end where the decoding can stop and start again.
TEST(TextFile, FileHoldsText) {
    const std::wstring dir = NewTestDirectory();
    // Past the first piece of 4 MiB, with two-byte letters across the cut.
    std::string large = "\xEF\xBB\xBF";
    std::wstring largeText;
    while (large.size() < (5u << 20)) {
        large += "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
        largeText += std::wstring(7, L'\u00e9');
        if (large.size() % 3 == 0) {
            large += "\r\n";
            largeText += L"\r\n";
        }
    }
    const std::string cafe = std::string("\xEF\xBB\xBF") + "caf\xC3\xA9";
    std::wstring largeOther = largeText;
    largeOther[largeOther.size() - 1] = L'x';
    const struct {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
        std::wstring text;
        bool holds;
    } cases[] = {
        {"the same text", cafe, TextEncoding::Utf8Bom, Units({'c', 'a', 'f', 0xE9}), true},
        {"another text of that length", cafe, TextEncoding::Utf8Bom, L"cafe", false},
        {"a shorter text", cafe, TextEncoding::Utf8Bom, L"caf", false},
        {"a longer text", cafe, TextEncoding::Utf8Bom, Units({'c', 'a', 'f', 0xE9, '!'}), false},
        {"the mark is not there", "caf\xC3\xA9", TextEncoding::Utf8Bom,
         Units({'c', 'a', 'f', 0xE9}), false},
        {"empty text after the mark", "\xFF\xFE", TextEncoding::Utf16LeBom, L"", true},
        {"odd-length utf-16",
         BYTES("\xFF\xFE"
               "A\0B"),
         TextEncoding::Utf16LeBom, L"AB", true},
        {"ansi", "caf\xE9", TextEncoding::Ansi, Units({'c', 'a', 'f', 0xE9}), true},
        {"a large file", large, TextEncoding::Utf8Bom, largeText, true},
        {"a large file, last unit changed", large, TextEncoding::Utf8Bom, largeOther, false},
    };
    for (const auto& c : cases) {
        WriteBytes(dir + L"a.txt", c.bytes);
        bool readable = false;
        EXPECT_EQ(FileHoldsText(dir + L"a.txt", c.encoding, c.text, readable), c.holds)
            << "case: " << c.name;
        EXPECT_TRUE(readable) << "case: " << c.name;
    }
    bool readable = true;
    EXPECT_FALSE(FileHoldsText(dir + L"none.txt", TextEncoding::Ansi, L"", readable));
    EXPECT_FALSE(readable);
}

TEST(TextFile, WriteEachEncoding) {
    ExpectAnsiCodePage1252();
    const std::wstring dir = NewTestDirectory();
    const struct {
        const char* name;
        std::wstring text;
        TextEncoding encoding;
        std::string bytes;
    } cases[] = {
        {"A as ansi", L"A", TextEncoding::Ansi, "A"},
        {"A as utf-8", L"A", TextEncoding::Utf8, "A"},
        {"A as utf-8 with mark", L"A", TextEncoding::Utf8Bom,
         "\xEF\xBB\xBF"
         "A"},
        {"A as utf-16le with mark", L"A", TextEncoding::Utf16LeBom,
         BYTES("\xFF\xFE"
               "A\0")},
        {"A as utf-16le", L"A", TextEncoding::Utf16Le, BYTES("A\0")},
        {"A as utf-16be with mark", L"A", TextEncoding::Utf16BeBom,
         BYTES("\xFE\xFF\0"
               "A")},
        {"A as utf-16be", L"A", TextEncoding::Utf16Be,
         BYTES("\0"
               "A")},
        {"empty as utf-8 with mark", L"", TextEncoding::Utf8Bom, "\xEF\xBB\xBF"},
        {"empty as ansi", L"", TextEncoding::Ansi, ""},
        {"e acute as utf-8", Units({0xE9}), TextEncoding::Utf8, "\xC3\xA9"},
        {"e acute as ansi", Units({0xE9}), TextEncoding::Ansi, "\xE9"},
        {"a leading U+0000 as ansi", Units({0, 'A'}), TextEncoding::Ansi, BYTES("\0A")},
        {"a surrogate pair as utf-8", Units({0xD83D, 0xDE00}), TextEncoding::Utf8,
         "\xF0\x9F\x98\x80"},
        {"empty text in an unknown code", L"", static_cast<TextEncoding>(7), ""},
    };
    for (const auto& c : cases) {
        const std::wstring path = dir + L"out.txt";
        WriteBytes(path, "old content");
        EXPECT_TRUE(WriteTextFile(path, c.text, c.encoding, false)) << "case: " << c.name;
        EXPECT_EQ(Hex(ReadBytes(path)), Hex(c.bytes)) << "case: " << c.name;
        RemoveFile(path);
        EXPECT_TRUE(WriteTextFile(path, c.text, c.encoding, true)) << "case: " << c.name;
        EXPECT_EQ(Hex(ReadBytes(path)), Hex(c.bytes)) << "case: " << c.name;
    }
}

// A text handed over `cut` units at a time, as a rule makes it.
class CutText final : public TextSource {
  public:
    CutText(const std::wstring& text, std::size_t cut) : text_(text), cut_(cut) {}
    bool SendTo(TextSink& sink) const override {
        for (std::size_t at = 0; at < text_.size(); at += cut_) {
            if (!sink.Append(text_.data() + at, std::min(cut_, text_.size() - at))) return false;
        }
        return true;
    }

  private:
    const std::wstring& text_;
    std::size_t cut_;
};

// A large text is converted and written a piece at a time; the pieces join
// without a seam, a surrogate pair across the place where a piece ends too,
// also when the text comes in pieces of its own that cut the pair.
TEST(TextFile, ALargeTextIsWrittenInPiecesByteForByte) {
    const std::size_t piece = std::size_t{1} << 20;
    const std::wstring text =
        std::wstring(piece - 1, L'a') + Units({0xD83D, 0xDE00}) + std::wstring(piece, L'\u00e9');
    std::string utf8 = "\xEF\xBB\xBF" + std::string(piece - 1, 'a') + "\xF0\x9F\x98\x80";
    std::string utf16be = BYTES("\xFE\xFF") + std::string(2 * (piece - 1), '\0');
    for (std::size_t i = 0; i < piece - 1; ++i) utf16be[2 + 2 * i + 1] = 'a';
    utf16be += BYTES("\xD8\x3D\xDE\x00");
    for (std::size_t i = 0; i < piece; ++i) {
        utf8 += "\xC3\xA9";
        utf16be += BYTES("\x00\xE9");
    }
    const std::wstring path = NewTestDirectory() + L"large.txt";
    ASSERT_TRUE(WriteTextFile(path, text, TextEncoding::Utf8Bom, true));
    EXPECT_TRUE(ReadBytes(path) == utf8);
    ASSERT_TRUE(WriteTextFile(path, text, TextEncoding::Utf16BeBom, false));
    EXPECT_TRUE(ReadBytes(path) == utf16be);
    for (const std::size_t cut : {std::size_t{3}, piece}) {
        WriteFailure failure = WriteFailure::Unknown;
        ASSERT_TRUE(
            WriteTextFile(path, CutText(text, cut), TextEncoding::Utf8Bom, OwnFile(), failure));
        EXPECT_TRUE(ReadBytes(path) == utf8) << "cut " << cut;
    }
}

// An existing file is written over and then ends where the new text does;
// when its open leads elsewhere than its link check found, not a byte of
// what it leads to changes.
TEST(TextFile, AnExistingFileIsWrittenOnlyWhereItsCheckFoundIt) {
    const std::wstring dir = NewTestDirectory();
    WriteBytes(dir + L"a.txt", "a much longer text than the new one");
    WriteBytes(dir + L"b.txt", "b");
    std::wstring finalOfA;
    std::wstring finalOfB;
    ASSERT_EQ(CheckForLinks(dir + L"a.txt", dir, finalOfA), LinkCheck::NoLink);
    ASSERT_EQ(CheckForLinks(dir + L"b.txt", dir, finalOfB), LinkCheck::NoLink);
    WriteMode mode;
    mode.leadsTo = finalOfB;
    WriteFailure failure = WriteFailure::Unknown;
    EXPECT_FALSE(
        WriteTextFile(dir + L"a.txt", WholeText(L"short"), TextEncoding::Ansi, mode, failure));
    EXPECT_EQ(failure, WriteFailure::LedElsewhere);
    EXPECT_EQ(ReadBytes(dir + L"a.txt"), "a much longer text than the new one");
    mode.leadsTo = finalOfA;
    EXPECT_TRUE(
        WriteTextFile(dir + L"a.txt", WholeText(L"short"), TextEncoding::Ansi, mode, failure));
    EXPECT_EQ(ReadBytes(dir + L"a.txt"), "short");
}

// A write with no place its handle must lead to (no link check said where)
// uses no handle it opens by name: an existing file keeps its bytes, and a
// file it creates is deleted again through its handle.
TEST(TextFile, AWriteWithNowhereToLeadUsesNoHandle) {
    const std::wstring dir = NewTestDirectory();
    WriteBytes(dir + L"a.txt", "old");
    for (const bool createNew : {false, true}) {
        const std::wstring path = dir + (createNew ? L"new.txt" : L"a.txt");
        WriteMode mode;
        mode.createNew = createNew;
        WriteFailure failure = WriteFailure::Unknown;
        EXPECT_FALSE(WriteTextFile(path, WholeText(L"text"), TextEncoding::Ansi, mode, failure))
            << createNew;
        EXPECT_EQ(failure == WriteFailure::LedElsewhere, createNew) << createNew;
    }
    EXPECT_EQ(ReadBytes(dir + L"a.txt"), "old");
    EXPECT_FALSE(FileExists(dir + L"new.txt"));
}

// A text that fails while it is made is a failed write; when it fails before
// its first piece is complete, the file was not even opened.
TEST(TextFile, ATextThatFailsWhileItIsMadeIsAFailedWrite) {
    class Failing final : public TextSource {
      public:
        explicit Failing(std::size_t units) : units_(units) {}
        bool SendTo(TextSink& sink) const override {
            const std::wstring piece(1000, L'x');
            for (std::size_t sent = 0; sent < units_; sent += piece.size()) {
                if (!sink.Append(piece.data(), piece.size())) return false;
            }
            throw std::bad_alloc();
        }

      private:
        std::size_t units_;
    };
    const std::wstring dir = NewTestDirectory();
    for (const std::size_t units : {std::size_t{0}, std::size_t{3} << 20}) {
        WriteBytes(dir + L"a.txt", "keep me");
        WriteFailure failure = WriteFailure::Unknown;
        EXPECT_FALSE(
            WriteTextFile(dir + L"a.txt", Failing(units), TextEncoding::Utf8, OwnFile(), failure));
        EXPECT_EQ(failure, WriteFailure::Unknown);
        if (units == 0) {
            EXPECT_EQ(ReadBytes(dir + L"a.txt"), "keep me");
        }
    }
}

// A file to create must not be there yet: one made since the update looked
// is not written over, and the writer tells that its name was taken; one
// whose folder does not exist is not made, and the writer tells that too.
TEST(TextFile, WriteWithoutCreateNeedsTheFileAndCreateNeedsItGone) {
    const std::wstring dir = NewTestDirectory();
    EXPECT_FALSE(WriteTextFile(dir + L"gone.txt", L"text", TextEncoding::Utf8, false));
    EXPECT_FALSE(FileExists(dir + L"gone.txt"));
    WriteBytes(dir + L"there.txt", "someone else's");
    const WriteMode create = OwnFile(true);
    WriteFailure failure = WriteFailure::Unknown;
    EXPECT_FALSE(
        WriteTextFile(dir + L"there.txt", WholeText(L"text"), TextEncoding::Utf8, create, failure));
    EXPECT_EQ(failure, WriteFailure::NameTaken);
    EXPECT_EQ(ReadBytes(dir + L"there.txt"), "someone else's");
    EXPECT_FALSE(WriteTextFile(dir + L"nodir\\a.txt", WholeText(L"text"), TextEncoding::Utf8,
                               create, failure));
    EXPECT_EQ(failure, WriteFailure::FolderMissing);
    EXPECT_FALSE(test::DirectoryExists(dir + L"nodir"));
    EXPECT_TRUE(
        WriteTextFile(dir + L"new.txt", WholeText(L"text"), TextEncoding::Utf8, create, failure));
    EXPECT_TRUE(failure != WriteFailure::NameTaken && failure != WriteFailure::FolderMissing);
}

// A text that converts to no bytes must not leave an empty file behind a
// reported success; the file keeps its content.
TEST(TextFile, NonEmptyTextWithoutBytesIsAFailedWrite) {
    const std::wstring dir = NewTestDirectory();
    WriteBytes(dir + L"a.txt", "keep me");
    EXPECT_FALSE(WriteTextFile(dir + L"a.txt", L"text", static_cast<TextEncoding>(7), false));
    EXPECT_EQ(ReadBytes(dir + L"a.txt"), "keep me");
    EXPECT_FALSE(WriteTextFile(dir + L"b.txt", L"text", static_cast<TextEncoding>(-1), true));
    EXPECT_FALSE(FileExists(dir + L"b.txt"));
}

TEST(TextFile, AFileHeldOpenElsewhereCannotBeReadOrWritten) {
    const std::wstring dir = NewTestDirectory();
    const std::wstring path = dir + L"held.txt";
    WriteBytes(path, "\xEF\xBB\xBFheld");
    FileHandle holder(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder.IsValid());
    EXPECT_EQ(DetectFileEncoding(path), TextEncoding::Ansi);
    TextEncoding encoding = TextEncoding::Utf16Be;
    std::wstring text = L"unchanged";
    EXPECT_FALSE(ReadTextFile(path, encoding, text));
    EXPECT_EQ(encoding, TextEncoding::Ansi);
    EXPECT_EQ(text, L"unchanged");
    EXPECT_FALSE(WriteTextFile(path, L"new", TextEncoding::Utf8, false));
    EXPECT_FALSE(WriteTextFile(path, L"new", TextEncoding::Utf8, true));
    holder.Reset();
    EXPECT_EQ(ReadBytes(path), "\xEF\xBB\xBFheld");
}

TEST(TextFile, MissingFile) {
    const std::wstring path = NewTestDirectory() + L"none.txt";
    EXPECT_EQ(DetectFileEncoding(path), TextEncoding::Ansi);
    TextEncoding encoding = TextEncoding::Utf8;
    std::wstring text = L"unchanged";
    EXPECT_FALSE(ReadTextFile(path, encoding, text));
    EXPECT_EQ(encoding, TextEncoding::Ansi);
    EXPECT_EQ(text, L"unchanged");
}

// A file of 4 GiB or more would be read as the low 32 bits of its size and
// written back cut short; it is refused instead. The file is sparse, so it
// takes no disk space.
TEST(TextFile, FileOfFourGigabytesOrMoreIsRefused) {
    const std::wstring path = NewTestDirectory() + L"huge.txt";
    WriteBytes(path, "abc");
    const long long size = (1LL << 32) + 3;
#ifdef _WIN32
    {
        const FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file.IsValid());
        LARGE_INTEGER end;
        end.QuadPart = size;
        ASSERT_TRUE(SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(file.Get()));
    }
#else
    ASSERT_EQ(truncate(standin::HostPathOf(path).c_str(), size), 0);
#endif
    TextEncoding encoding = TextEncoding::Utf8;
    std::wstring text = L"unchanged";
    EXPECT_FALSE(ReadTextFile(path, encoding, text));
    EXPECT_EQ(text, L"unchanged");
    RemoveFile(path);
}

TEST(TextFile, Conversions) {
    ExpectAnsiCodePage1252();
    EXPECT_EQ(ToWide(nullptr, 3, CP_UTF8), L"");
    EXPECT_EQ(ToWide("abc", 0, CP_UTF8), L"");
    EXPECT_EQ(HexUnits(ToWide("a\0b", 3, CP_UTF8)), HexUnits(Units({'a', 0, 'b'})));
    // Invalid UTF-8 is replaced, never a failure.
    EXPECT_EQ(HexUnits(ToWide("\x80\xC3(", 3, CP_UTF8)), HexUnits(Units({0xFFFD, 0xFFFD, '('})));
    EXPECT_EQ(HexUnits(ToWide("\xF0\x9F\x98\x80", 4, CP_UTF8)), HexUnits(Units({0xD83D, 0xDE00})));
    EXPECT_EQ(HexUnits(ToWide("\x80\x9F", 2, CP_ACP)), HexUnits(Units({0x20AC, 0x178})));
    EXPECT_EQ(ToMultiByte(nullptr, 2, CP_UTF8), "");
    const std::wstring lone = Units({0xD800, 'A'});
    EXPECT_EQ(Hex(ToUtf8(lone)), Hex("\xEF\xBF\xBD"
                                     "A"));
    const std::wstring text = Units({0x20AC, 0x100, 0x3042});
    EXPECT_EQ(Hex(ToMultiByte(text.data(), text.size(), CP_ACP)), Hex("\x80"
                                                                      "A?"));
}

TEST(TextFile, MarkLengths) {
    const struct {
        TextEncoding encoding;
        std::size_t length;
    } cases[] = {{TextEncoding::Ansi, 0},           {TextEncoding::Utf8Bom, 3},
                 {TextEncoding::Utf8, 0},           {TextEncoding::Utf16LeBom, 2},
                 {TextEncoding::Utf16Le, 0},        {TextEncoding::Utf16BeBom, 2},
                 {TextEncoding::Utf16Be, 0},        {static_cast<TextEncoding>(7), 0},
                 {static_cast<TextEncoding>(-3), 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(MarkLengthOf(c.encoding), c.length)
            << "case: code " << static_cast<int>(c.encoding);
    }
}

}  // namespace
}  // namespace morvane
