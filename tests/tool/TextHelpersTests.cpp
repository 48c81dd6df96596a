// The text helpers of the tool: the [...] groups of installer formatting and
// the mask of hidden property values.
#include <gtest/gtest.h>

#include "support/TestFiles.h"

#include <string>
#include <vector>

#include "lint/FormatReferences.h"
#include "output/SecretMask.h"

namespace morvane::tool {
namespace {

using test::Narrow;

TEST(FormatReferences, TellsPropertiesFromWhatFormattingEats) {
    using K = ReferenceKind;
    const struct {
        const wchar_t* text;
        std::vector<std::pair<std::wstring, K>> groups;
    } cases[] = {
        {L"no groups", {}},
        {L"[INSTALLDIR]app.ini", {{L"INSTALLDIR", K::Property}}},
        {L"v[ProductVersion.Major] [_x1]",
         {{L"ProductVersion.Major", K::Property}, {L"_x1", K::Property}}},
        {L"[\\[]0-9[\\]]", {{L"\\[", K::Escape}, {L"\\]", K::Escape}}},
        {L"[0-9]+ and [a-z]", {{L"0-9", K::NotAReference}, {L"a-z", K::NotAReference}}},
        {L"[^,]*", {{L"^,", K::NotAReference}}},
        {L"[1] [#file] [!file] [$Core] [%PATH] [~]",
         {{L"1", K::RecordField},
          {L"#file", K::Special},
          {L"!file", K::Special},
          {L"$Core", K::Special},
          {L"%PATH", K::Special},
          {L"~", K::Special}}},
        {L"[[INNER]]", {{L"INNER", K::Property}}},
        {L"[open only", {}},
        {L"[]", {{L"", K::NotAReference}}},
    };
    for (const auto& c : cases) {
        const auto found = FindFormatReferences(c.text);
        ASSERT_EQ(found.size(), c.groups.size()) << "case: " << Narrow(c.text);
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].name, c.groups[i].first) << "case: " << Narrow(c.text);
            EXPECT_EQ(found[i].kind, c.groups[i].second) << "case: " << Narrow(c.text);
            EXPECT_EQ(found[i].text, L"[" + c.groups[i].first + L"]") << "case: " << Narrow(c.text);
        }
    }
}

TEST(SecretMask, HidesEveryOccurrenceLongestFirst) {
    SecretMask mask;
    mask.Hide(L"DB_PASSWORD", L"s3cret");
    mask.Hide(L"KEY", L"s3cret-key-42");
    mask.Hide(L"EMPTY", L"");
    EXPECT_EQ(mask.Apply(L"password=s3cret; again s3crets3cret"),
              L"password=[DB_PASSWORD]; again [DB_PASSWORD][DB_PASSWORD]");
    EXPECT_EQ(mask.Apply(L"key=s3cret-key-42"), L"key=[KEY]");
    EXPECT_EQ(mask.Apply(L"nothing here"), L"nothing here");
    EXPECT_EQ(SecretMask().Apply(L"s3cret"), L"s3cret");
}

TEST(SecretMask, ReadsTheListOfHiddenProperties) {
    EXPECT_EQ(SecretMask::HiddenNames(L"A;B ; C;;"), (std::vector<std::wstring>{L"A", L"B", L"C"}));
    EXPECT_TRUE(SecretMask::HiddenNames(L"").empty());
}

}  // namespace
}  // namespace morvane::tool
