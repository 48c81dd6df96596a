// A file whose text is too long to be held twice: its last plain-text rules
// are applied only as the new text is written, and the file must come out
// exactly as if they had been applied in memory, in its own encoding; a
// file they leave as it was is not touched, and a rule that fails does so
// before anything is written.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "actions/DeferredActions.h"
#include "model/FileSet.h"
#include "model/UpdateRule.h"
#include "standin/Faults.h"
#include "standin/MsiControl.h"
#include "support/ActionDataText.h"
#include "support/TestFiles.h"

using morvane::RuleOption;
using morvane::SetOption;
using namespace morvane::test;

namespace {

const std::wstring kProduct = L"{11111111-2222-3333-4444-555555555555}";

enum class Encoding { Ansi, Utf8, Utf16LeBom };

// Lines of a configuration file, each with a host to fill in and one letter
// beyond ASCII, up to more units than a text is held twice for.
std::wstring LargeText() {
    const std::wstring line = L"name=@@HOST@@ caf\u00E9 " + std::wstring(100, L'x') + L"\r\n";
    std::wstring text;
    while (text.size() < (std::size_t{9} << 20)) text += line;
    return text;
}

std::string Encode(const std::wstring& text, Encoding encoding) {
    std::string bytes;
    bytes.reserve(text.size() * 2 + 2);
    if (encoding == Encoding::Utf16LeBom) bytes = "\xFF\xFE";
    for (const wchar_t c : text) {
        const unsigned u = static_cast<unsigned>(c);
        switch (encoding) {
            case Encoding::Ansi:  // only ASCII and U+00E9, the same in code page 1252
                bytes += static_cast<char>(u);
                break;
            case Encoding::Utf8:
                if (u < 0x80) {
                    bytes += static_cast<char>(u);
                } else {
                    bytes += static_cast<char>(0xC0 | (u >> 6));
                    bytes += static_cast<char>(0x80 | (u & 0x3F));
                }
                break;
            case Encoding::Utf16LeBom:
                bytes += static_cast<char>(u & 0xFF);
                bytes += static_cast<char>(u >> 8);
                break;
        }
    }
    return bytes;
}

// `text` with every occurrence of `find` replaced, or only the first.
std::wstring Replaced(const std::wstring& text, const std::wstring& find,
                      const std::wstring& replace, bool firstOnly = false) {
    std::wstring out;
    std::size_t copied = 0;
    for (std::size_t at = text.find(find); at != std::wstring::npos; at = text.find(find, copied)) {
        out.append(text, copied, at - copied).append(replace);
        copied = at + find.size();
        if (firstOnly) break;
    }
    return out.append(text, copied, std::wstring::npos);
}

std::vector<std::wstring> ErrorsOf(MSIHANDLE session) {
    std::vector<std::wstring> errors;
    for (const auto& m : standin::MessagesOf(session)) {
        if ((m.type & 0xFF000000) != INSTALLMESSAGE_ERROR) continue;
        errors.push_back(m.fields.at(1) + L" " + (m.fields.size() > 2 ? m.fields[2] : L""));
    }
    return errors;
}

UINT Config(const std::vector<RuleRow>& rules, const std::wstring& dir, MSIHANDLE& session) {
    session = standin::CreateSession();
    const std::wstring data =
        ActionDataText({{L"S", L"big.ini", L"", dir, SetOption::ApplyOnInstall}}, rules, kProduct);
    standin::RunAsScriptAction(session, data, standin::ScriptActionKind::Deferred);
    return OnMorvaneConfig(session);
}

struct LargeCase {
    const char* name;
    std::vector<RuleRow> rules;
    std::wstring expected;  // the file's new text; empty: the file is left as it was
    const char* failCall = nullptr;  // fails every call of it
    int error = 0;  // the error reported for the file, or 0
    // The file's encodings tried: the writer's for each one, the rest in one.
    std::vector<Encoding> encodings = {Encoding::Utf8};
};

TEST(LargeFile, LastPlainTextRulesAreAppliedAsTheFileIsWritten) {
    const std::wstring text = LargeText();
    const std::wstring grown = Replaced(text, L"@@HOST@@", L"server-01.example.com");
    const std::vector<LargeCase> cases = {
        {"a longer replacement",
         {{L"S", L"@@HOST@@", L"server-01.example.com", 0, 1, 0}},
         grown,
         nullptr,
         0,
         {Encoding::Ansi, Encoding::Utf8, Encoding::Utf16LeBom}},
        {"a second rule works on the first one's result",
         {{L"S", L"@@HOST@@", L"<h>", RuleOption::MatchCase, 1, 0},
          {L"S", L"<H>", L"[$&-host]", 0, 2, 0}},
         Replaced(text, L"@@HOST@@", L"[<h>-host]")},
        {"after a rule applied in memory",
         {{L"S", L"Q+R", L"-", RuleOption::RegularExpression, 1, 0},
          {L"S", L"@@HOST@@", L"server-01.example.com", 0, 2, 0}},
         grown},
        {"whole word, first only",
         {{L"S", L"NAME", L"host", RuleOption::WholeWord | RuleOption::FirstOnly, 1, 0}},
         Replaced(text, L"name", L"host", true)},
        {"nothing matches", {{L"S", L"absent", L"x", 0, 1, 0}}, L""},
        {"every match replaced by itself", {{L"S", L"@@host@@", L"@@HOST@@", 0, 1, 0}}, L""},
        {"the case mapping is refused",
         {{L"S", L"@@host@@", L"x", 0, 1, 0}},
         L"",
         "LCMapStringW",
         4159},
    };
    for (const LargeCase& c : cases) {
        for (const Encoding encoding : c.encodings) {
            const std::string before = Encode(text, encoding);
            SCOPED_TRACE(std::string(c.name) + ", encoding " +
                         std::to_string(static_cast<int>(encoding)));
            standin::ClearFaults();
            const std::wstring dir = NewTestDirectory();
            WriteBytes(dir + L"big.ini", before);
            if (c.failCall != nullptr) standin::FailCall(c.failCall, 1, -1);
            standin::ClearCallLog();
            MSIHANDLE session = 0;
            EXPECT_EQ(Config(c.rules, dir, session), 0u);
            const bool written = !c.expected.empty();
            EXPECT_TRUE(ReadBytes(dir + L"big.ini") ==
                        (written ? Encode(c.expected, encoding) : before));
            EXPECT_EQ(FileExists(dir + L"big.ini.back"), written);
            EXPECT_EQ(standin::CallsOf("WriteFile").empty(), !written);
            const std::vector<std::wstring> errors = ErrorsOf(session);
            if (c.error != 0) {
                EXPECT_EQ(errors, std::vector<std::wstring>{std::to_wstring(c.error) + L" " + dir +
                                                            L"big.ini"});
            } else {
                EXPECT_TRUE(errors.empty());
            }
        }
    }
}

}  // namespace
