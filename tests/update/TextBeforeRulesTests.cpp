// Telling whether a file's rules changed its text, exactly, with a copy of a
// small text and with the file itself standing for a large one.
#include <gtest/gtest.h>

#include <string>

#include "support/TestFiles.h"
#include "update/TextBeforeRules.h"

using morvane::test::NewTestDirectory;
using morvane::test::RemoveFile;
using morvane::test::WriteBytes;

namespace morvane {
namespace {

TEST(TextBeforeRules, TellsAChangeWithACopyOrWithTheFile) {
    const struct {
        const char* name;
        std::wstring after;
        bool unchanged;
    } cases[] = {
        {"the same text", L"caf\u00e9 au lait", true},
        {"one unit changed", L"caf\u00e9 au laiT", false},
        {"the same text, longer", L"caf\u00e9 au lait!", false},
        {"shorter", L"caf\u00e9", false},
        {"nothing left", L"", false},
    };
    const std::wstring path = NewTestDirectory() + L"a.txt";
    WriteBytes(path,
               "\xEF\xBB\xBF"
               "caf\xC3\xA9 au lait");
    const std::wstring before = L"caf\u00e9 au lait";
    for (const std::size_t copyLimit : {TextBeforeRules::kCopyLimit, std::size_t{0}}) {
        const TextBeforeRules kept(before, copyLimit);
        for (const auto& c : cases) {
            bool readable = false;
            EXPECT_EQ(kept.Unchanged(c.after, path, TextEncoding::Utf8Bom, readable), c.unchanged)
                << "case: " << c.name << ", copy limit " << copyLimit;
            EXPECT_TRUE(readable) << "case: " << c.name << ", copy limit " << copyLimit;
        }
    }
}

TEST(TextBeforeRules, AFileThatCannotBeReadAgainIsNotTakenAsUnchanged) {
    const std::wstring path = NewTestDirectory() + L"a.txt";
    WriteBytes(path, "same");
    const TextBeforeRules kept(L"same", 0);
    RemoveFile(path);
    bool readable = true;
    EXPECT_FALSE(kept.Unchanged(L"same", path, TextEncoding::Ansi, readable));
    EXPECT_FALSE(readable);
    // A text of another length needs no second look.
    EXPECT_FALSE(kept.Unchanged(L"other", path, TextEncoding::Ansi, readable));
    EXPECT_TRUE(readable);
}

}  // namespace
}  // namespace morvane
