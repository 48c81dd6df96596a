// A file updated a piece at a time gives what the same rules give over its
// whole text in memory: the same bytes, backup, encoding, matches, outcome
// and failures. The pieces are made a few bytes long, so that small files
// have pieces end inside every kind of character, inside a CR LF and inside
// a match; then what may be held is made small too, where the rules grow the
// text past it or it holds no place to cut.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "backup/BackupRecord.h"
#include "support/RandomCases.h"
#include "support/RecordingTarget.h"
#include "support/TestFiles.h"
#include "support/TestSets.h"
#include "update/UpdatePass.h"

namespace morvane {
namespace {

using test::AddContent;
using test::AddReplace;
using test::AddSet;
using test::NewTestDirectory;
using test::ReadBytes;
using test::RecordingTarget;
using test::WriteBytes;

const wchar_t kProduct[] = L"{5A0C7E21-9B3D-4C1F-8E2A-STREAMED0000}";
constexpr std::int32_t kMatchCase = RuleOption::MatchCase;
constexpr std::int32_t kWholeWord = RuleOption::WholeWord;
constexpr std::int32_t kFirstOnly = RuleOption::FirstOnly;

enum class Bytes { Ansi, Utf8, Utf8Mark, Utf16Le, Utf16LeMark, Utf16BeMark };

void PutUtf8(unsigned code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void PutUnit(unsigned unit, bool highFirst, std::string& out) {
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    out += highFirst ? high : low;
    out += highFirst ? low : high;
}

// The file's bytes for code points (ANSI: those 1252 holds as Latin-1).
std::string Encode(const std::vector<unsigned>& codes, Bytes bytes) {
    std::string out;
    if (bytes == Bytes::Utf8Mark) out = "\xEF\xBB\xBF";
    if (bytes == Bytes::Utf16LeMark) out = "\xFF\xFE";
    if (bytes == Bytes::Utf16BeMark) out = "\xFE\xFF";
    for (const unsigned code : codes) {
        switch (bytes) {
            case Bytes::Ansi:
                out += static_cast<char>(code);
                break;
            case Bytes::Utf8:
            case Bytes::Utf8Mark:
                PutUtf8(code, out);
                break;
            default: {
                const bool highFirst = bytes == Bytes::Utf16BeMark;
                if (code >= 0x10000) {
                    PutUnit(0xD800 + ((code - 0x10000) >> 10), highFirst, out);
                    PutUnit(0xDC00 + ((code - 0x10000) & 0x3FF), highFirst, out);
                } else {
                    PutUnit(code, highFirst, out);
                }
            }
        }
    }
    return out;
}

// Lines of words the rules look for, in several cases, between words that
// only look like them, with letters of two, three and four UTF-8 bytes and
// a surrogate pair whose letters fold (Deseret) where the encoding has them.
std::vector<unsigned> Words(std::uint32_t seed, std::size_t count, bool ansi) {
    static const std::vector<std::vector<unsigned>> kAnsi = {{'o', 'l', 'd'},
                                                             {'O', 'L', 'D'},
                                                             {'O', 'l', 'd'},
                                                             {'b', 'o', 'l', 'd'},
                                                             {'\r', '\n'},
                                                             {'\r'},
                                                             {'\n'},
                                                             {' '},
                                                             {0xE9, 't', 0xE9},
                                                             {'o', 'o'},
                                                             {'x'},
                                                             {'='},
                                                             {'\t'},
                                                             {0xDF},
                                                             {'o'}};
    static const std::vector<std::vector<unsigned>> kWide = {
        {0x65E5, 0x672C}, {0x1F600}, {0x10400}, {0x10428}, {0x416, 0x443}, {0x130}};
    test::RandomNumbers random(seed);
    std::vector<unsigned> codes;
    for (std::size_t i = 0; i < count; ++i) {
        const bool wide = !ansi && random.Below(4) == 0;
        const auto& words = wide ? kWide : kAnsi;
        const auto& word = words[random.Below(static_cast<std::uint32_t>(words.size()))];
        codes.insert(codes.end(), word.begin(), word.end());
    }
    return codes;
}

struct RuleRow {
    bool content;
    std::int32_t options;
    const wchar_t* find;  // a content rule's Text
    const wchar_t* replace;
};

// What one pass did to the file, for the comparison.
struct Outcome {
    std::string bytes;
    std::string backup;  // empty: none made
    FileReport report;
    std::vector<std::pair<std::int32_t, std::vector<std::wstring>>> failures;
    std::vector<std::size_t> setMatches;
};

Outcome RunOnce(const std::string& bytes, const std::wstring& name,
                const std::vector<RuleRow>& rules, const StreamLimits& limits) {
    const std::wstring dir = NewTestDirectory();
    const std::wstring path = dir + name;
    WriteBytes(path, bytes);
    TxtManager manager;
    manager.ProductCode = kProduct;
    FileSet& set = AddSet(manager, L"S", dir, name);
    std::int32_t order = 0;
    for (const RuleRow& rule : rules) {
        if (rule.content) {
            AddContent(manager, set, ++order, rule.options, rule.find);
        } else {
            AddReplace(manager, set, ++order, rule.options, rule.find, rule.replace);
        }
    }
    RecordingTarget target(kProduct);
    UpdatePass(manager, target, target, limits).Run();
    Outcome outcome;
    outcome.bytes = ReadBytes(path);
    const FileEntry& entry = manager.FileSets.Find(L"S")->Files.at(0);
    if (IsBackupPath(entry.BackupPath)) outcome.backup = ReadBytes(entry.BackupPath);
    outcome.report = target.files[path];
    // Each pass has a folder of its own, left out of what is compared.
    for (const Exception& failure : target.failures) {
        std::vector<std::wstring> arguments = ArgumentTexts(failure.Arguments);
        for (std::wstring& argument : arguments) {
            if (argument.compare(0, dir.size(), dir) == 0) argument.erase(0, dir.size());
        }
        outcome.failures.emplace_back(failure.ErrorNumber, arguments);
    }
    for (const RuleMatches& matched : target.sets[L"S"].matches) {
        outcome.setMatches.push_back(matched.matches);
    }
    target.FinishWithoutRollback(target);
    return outcome;
}

std::vector<std::size_t> MatchesOf(const FileReport& report) {
    std::vector<std::size_t> matches;
    for (const RuleMatches& matched : report.effects.matches) matches.push_back(matched.matches);
    return matches;
}

// The streamed pass against the pass in memory; `what` names the case.
// Without `countsToo` the matches are not compared: bytes that are no valid
// text decode to replacement characters that differ with where the pieces
// end (Wine's UTF-8 decoder), and such a file is never written.
void ExpectSameBothWays(const std::string& bytes, const std::wstring& name,
                        const std::vector<RuleRow>& rules, const StreamLimits& streamed,
                        const std::string& what, bool countsToo = true) {
    StreamLimits whole;
    whole.above = ~std::uint64_t{0};
    const Outcome expected = RunOnce(bytes, name, rules, whole);
    const Outcome got = RunOnce(bytes, name, rules, streamed);
    EXPECT_EQ(got.bytes, expected.bytes) << what;
    EXPECT_EQ(got.backup, expected.backup) << what;
    EXPECT_EQ(got.report.outcome, expected.report.outcome) << what;
    EXPECT_EQ(got.report.encoding, expected.report.encoding) << what;
    if (countsToo) {
        EXPECT_EQ(MatchesOf(got.report), MatchesOf(expected.report)) << what;
        EXPECT_EQ(got.setMatches, expected.setMatches) << what;
    }
    EXPECT_EQ(got.report.effects.appended, expected.report.effects.appended) << what;
    EXPECT_EQ(got.report.effects.replacedWhole, expected.report.effects.replacedWhole) << what;
    EXPECT_EQ(got.failures, expected.failures) << what;
}

StreamLimits Pieces(std::size_t pieceBytes) {
    StreamLimits limits;
    limits.above = 0;
    limits.pieceBytes = pieceBytes;
    // Written in pieces as small, so that the rewrite writes over bytes it
    // read moments before, and reads ahead where the text grew.
    limits.writeUnits = pieceBytes;
    return limits;
}

// Every encoding, each rule kind that takes pieces, pieces of 1 to 64 bytes.
TEST(StreamedFile, GivesWhatTheTextInMemoryGives) {
    const std::vector<std::vector<RuleRow>> ruleSets = {
        {{false, kMatchCase, L"old", L"new"}},
        {{false, 0, L"old", L"a longer text"}},
        {{false, kWholeWord, L"old", L""}},
        {{false, kMatchCase | kFirstOnly, L"old", L"[$&]"}},
        {{false, kMatchCase, L"\r\n", L"\n"}, {false, kMatchCase, L"\n", L"\r\n"}},
        {{false, kMatchCase, L"o", L"oo"}, {false, kMatchCase, L"oo", L"o"}},
        {{false, 0, L"\xD801\xDC00", L"<\xD801\xDC28>"}, {false, 0, L"\x65E5\x672C", L"$$"}},
        {{false, 0, L"\xE9t\xE9", L"summer"}, {false, 0, L"\xD83D\xDE00", L"\x416"}},
        {{false, kMatchCase, L"old", L"old"}},
        {{false, kMatchCase, L"bold", L"x"}, {true, RuleOption::AppendText, L"\r\nend", L""}},
        {{true, RuleOption::ReplaceContent, L"all new\r\nold", L""},
         {false, kMatchCase, L"old", L"new"}},
        {},
    };
    const std::vector<Bytes> encodings = {Bytes::Ansi,    Bytes::Utf8,        Bytes::Utf8Mark,
                                          Bytes::Utf16Le, Bytes::Utf16LeMark, Bytes::Utf16BeMark};
    for (std::size_t e = 0; e < encodings.size(); ++e) {
        const bool ansi = encodings[e] == Bytes::Ansi;
        const std::string bytes =
            Encode(Words(static_cast<std::uint32_t>(e) + 7, 300, ansi), encodings[e]);
        for (std::size_t r = 0; r < ruleSets.size(); ++r) {
            for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{64}}) {
                ExpectSameBothWays(bytes, L"file.txt", ruleSets[r], Pieces(piece),
                                   "encoding " + std::to_string(e) + ", rules " +
                                       std::to_string(r) + ", pieces of " + std::to_string(piece));
            }
        }
    }
}

// What the update decides from the whole text comes out the same: a new text
// 1252 cannot hold fails with 4122 naming the rule, an ASCII file that says
// it is UTF-8 becomes UTF-8, a file with a NUL is no text, and bytes that do
// not come back as themselves are not written over.
TEST(StreamedFile, DecidesAsTheTextInMemoryDecides) {
    ASSERT_EQ(GetACP(), 1252u) << "under Wine run with LANG=C.UTF-8";
    const std::string ascii = Encode(Words(3, 200, true), Bytes::Ansi);
    std::string asciiOnly;
    for (const char c : ascii) asciiOnly += (static_cast<unsigned char>(c) < 0x80) ? c : 'e';
    const struct {
        std::wstring name;
        std::string bytes;
        std::vector<RuleRow> rules;
        bool valid = true;
    } cases[] = {
        {L"cyrillic.ini", ascii, {{false, 0, L"old", L"\x416"}}},
        {L"settings.json", asciiOnly, {{false, 0, L"old", L"caf\xE9"}}},
        {L"layout.xml", "<?xml version=\"1.0\"?>\r\n" + asciiOnly, {{false, 0, L"old", L"\x416"}}},
        {L"latin.xml",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + asciiOnly,
         {{false, 0, L"old", L"caf\xE9"}}},
        {L"program.bin", ascii + std::string(1, '\0') + ascii, {{false, 0, L"old", L"new"}}},
        {L"broken.txt", "\xEF\xBB\xBF" + ascii + "\xC3(old", {{false, 0, L"old", L"new"}}, false},
    };
    for (const auto& c : cases) {
        for (const std::size_t piece : {std::size_t{2}, std::size_t{17}}) {
            ExpectSameBothWays(c.bytes, c.name, c.rules, Pieces(piece),
                               test::Narrow(c.name) + ", pieces of " + std::to_string(piece),
                               c.valid);
        }
    }
}

// Rules that grow the text past what may be held ahead of the rewrite have
// the file held whole instead; rules that shrink it need nothing held. A
// file with no place to cut within what may be held fails as too large
// (4142), never as unreadable (4112), before anything is written.
TEST(StreamedFile, WhatCannotBeHeldIsHeldWholeOrFailsAsTooLarge) {
    std::string lines;
    for (int i = 0; i < 200; ++i) lines += "key=old\r\n";
    StreamLimits small = Pieces(16);
    small.heldBytes = 256;

    // Rules that grow the text past what may be held ahead of the rewrite:
    // the file is held whole instead.
    ExpectSameBothWays(lines, L"grow.ini",
                       {{false, 0, L"none", L"x"}, {false, 0, L"old", L"older"}}, small,
                       "growing past what may be held");
    ExpectSameBothWays(lines, L"shrink.ini", {{false, 0, L"old", L""}}, small, "shrinking");
    // Growth the file's end takes, once all of it is read, holds nothing.
    ExpectSameBothWays(lines, L"append.ini", {{true, RuleOption::AppendText, L"more", L""}}, small,
                       "appending");

    std::string wide = "\xEF\xBB\xBF";
    for (int i = 0; i < 400; ++i) wide += "\xE6\x97\xA5";  // no byte below 0x80
    wide += "old\r\n";
    const Outcome uncut = RunOnce(wide, L"uncut.txt", {{false, 0, L"old", L"new"}}, small);
    EXPECT_EQ(uncut.bytes, wide);
    ASSERT_EQ(uncut.failures.size(), 1u);
    EXPECT_EQ(uncut.failures[0].first, 4142);
}

}  // namespace
}  // namespace morvane
