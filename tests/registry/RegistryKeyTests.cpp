/*
 * Exercises RegistryKey on the current user's registry: creating and opening, reading strings,
 * listing value names and deleting subkeys. The tests prepare keys and values with the helpers in
 * test, then look at them through a RegistryKey and check the outcome with the helpers again. All
 * of them work below one root key, which the fixture deletes around each test, so tests sharing
 * that root must not run at the same time.
 */
#include <gtest/gtest.h>

#include "registry/RegistryKey.h"
#include "support/TestFiles.h"
#include "support/TestRegistry.h"

namespace morvane {
namespace {

using test::Narrow;

const std::wstring kTestRoot = L"Software\\MorvaneTests";
const std::wstring kKey = kTestRoot + L"\\Key";

class RegistryKeyTest : public ::testing::Test {
  protected:
    // Deletes before the test as well as after it, because a run that was broken off never reached
    // TearDown and left its keys behind.
    void SetUp() override { test::DeleteRegistryTree(kTestRoot); }
    void TearDown() override { test::DeleteRegistryTree(kTestRoot); }
};

TEST_F(RegistryKeyTest, CreateMakesEveryMissingKeyAndOpenOnlyFindsThem) {
    {
        const RegistryKey missing(HKEY_CURRENT_USER, kKey + L"\\Deep", false);
        EXPECT_EQ(missing.Handle(), nullptr);
        // The root stays readable even though the key could not be opened.
        EXPECT_EQ(missing.Root(), HKEY_CURRENT_USER);
        // Looks at the topmost key of the path, so an open that created only some of the parents
        // would be noticed too.
        EXPECT_FALSE(test::RegistryKeyExists(kTestRoot));
    }
    {
        const RegistryKey created(HKEY_CURRENT_USER, kKey + L"\\Deep", true);
        EXPECT_NE(created.Handle(), nullptr);
    }
    EXPECT_TRUE(test::RegistryKeyExists(kKey + L"\\Deep"));
    RegistryKey opened(HKEY_CURRENT_USER, kKey + L"\\Deep", false);
    EXPECT_NE(opened.Handle(), nullptr);
    opened.Close();
    EXPECT_EQ(opened.Handle(), nullptr);
    opened.Close();  // a second Close does nothing
}

TEST_F(RegistryKeyTest, QueryStringReadsStringValuesAsStored) {
    struct Case {
        const char* name;
        std::uint32_t type;
        std::wstring text;
        // How many NULs are stored after the text. QueryString takes off at most one: "abc" with
        // two of them is five units and comes back as four, the last a NUL.
        int terminators;
        bool found;
        std::wstring expected;
    };
    const Case cases[] = {
        {"plain", REG_SZ, L"C:\\app\\a.txt.back", 1, true, L"C:\\app\\a.txt.back"},
        {"expandable, not expanded", REG_EXPAND_SZ, L"%SystemRoot%\\x", 1, true,
         L"%SystemRoot%\\x"},
        {"two terminating NULs keep one", REG_SZ, L"abc", 2, true, std::wstring(L"abc\0", 4)},
        {"no terminating NUL", REG_SZ, L"abc", 0, true, L"abc"},
        {"only a NUL", REG_SZ, L"", 1, true, L""},
        {"NUL inside stays", REG_SZ, std::wstring(L"a\0b", 3), 1, true, std::wstring(L"a\0b", 3)},
        {"empty data", REG_SZ, L"", 0, false, L"unchanged"},
        {"multi-string is not a string", REG_MULTI_SZ, L"a", 2, false, L"unchanged"},
    };
    for (const Case& c : cases) {
        test::SetRegistryText(kKey, L"v", c.type, c.text, c.terminators);
        const RegistryKey key(HKEY_CURRENT_USER, kKey, false);
        // A marker text that no case stores, so a refused read that still emptied or overwrote the
        // output shows up.
        std::wstring out = L"unchanged";
        EXPECT_EQ(key.QueryString(L"v", out), c.found) << "case: " << c.name;
        EXPECT_EQ(out, c.expected) << "case: " << c.name << ": " << Narrow(out);
    }
}

TEST_F(RegistryKeyTest, QueryStringRefusesOtherTypesMissingValuesAndClosedKeys) {
    test::SetRegistryBytes(kKey, L"dword", REG_DWORD, {1, 0, 0, 0});
    // Three bytes: one whole UTF-16 unit and a stray byte, which is dropped.
    test::SetRegistryBytes(kKey, L"odd", REG_SZ, {'a', 0, 'b'});
    // One key serves all the reads, so each refusal also shows that the reads after it still work.
    RegistryKey key(HKEY_CURRENT_USER, kKey, false);
    std::wstring out = L"unchanged";
    EXPECT_FALSE(key.QueryString(L"dword", out));
    EXPECT_FALSE(key.QueryString(L"missing", out));
    EXPECT_EQ(out, L"unchanged");
    EXPECT_TRUE(key.QueryString(L"odd", out));
    EXPECT_EQ(out, L"a");
    key.Close();
    // The read of "odd" left "a" in out, so the marker has to be set again before the closed key
    // is tried.
    out = L"unchanged";
    EXPECT_FALSE(key.QueryString(L"odd", out));
    EXPECT_EQ(out, L"unchanged");
}

TEST_F(RegistryKeyTest, EnumerationListsNamesOf260CharactersAndMore) {
    // Names chosen so that creation order and name order agree: Wine lists
    // values by name, Windows in the order a fresh key received them. A name
    // of 260 characters does not fit the usual buffer of 260 (its NUL needs
    // one more); it and the values after it are listed all the same.
    const std::vector<std::wstring> expected = {
        L"a",
        L"b" + std::wstring(258, L'x'),  // 259: fits
        L"c" + std::wstring(259, L'x'),  // 260
        L"d" + std::wstring(2000, L'x'),
        L"e",
    };
    for (const std::wstring& name : expected) test::SetRegistryText(kKey, name, REG_SZ, L"1");
    const RegistryKey key(HKEY_CURRENT_USER, kKey, false);
    const std::vector<std::wstring> names = key.EnumerateValueNames();
    // Stops the test on a wrong count, since the loop below indexes expected by the positions in
    // names.
    ASSERT_EQ(names.size(), expected.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[i], expected[i]) << "case: value " << i;
    }

    const RegistryKey missing(HKEY_CURRENT_USER, kKey + L"\\Missing", false);
    EXPECT_TRUE(missing.EnumerateValueNames().empty());
}

// Without evenWithValues, a key that has values is left alone and the answer is true at once,
// before its subkeys matter. That is why a child with both a value and a subkey answers true,
// while one with just a subkey gets as far as the deletion, is refused and answers false.
TEST_F(RegistryKeyTest, DeleteSubkeyKeepsKeysWithSubkeysAndOptionallyWithValues) {
    struct Case {
        const char* name;
        bool values;
        bool subkey;
        bool evenWithValues;
        // True does not mean that the key is gone, so remains is checked separately.
        bool answer;
        bool remains;
    };
    const Case cases[] = {
        {"empty leaf", false, false, false, true, false},
        {"leaf with values, even with values", true, false, true, true, false},
        // Kept, and the answer is still true.
        {"leaf with values, not even with values", true, false, false, true, true},
        {"key with a subkey", false, true, true, false, true},
        {"key with a subkey and values", true, true, false, true, true},
    };
    for (const Case& c : cases) {
        // Starts every case from nothing, because some cases leave Child in place and its value or
        // subkey would carry over into the next.
        test::DeleteRegistryTree(kTestRoot);
        test::CreateRegistryKey(kKey + L"\\Child");
        if (c.values) test::SetRegistryText(kKey + L"\\Child", L"v", REG_SZ, L"x");
        if (c.subkey) test::CreateRegistryKey(kKey + L"\\Child\\Grandchild");
        const RegistryKey parent(HKEY_CURRENT_USER, kKey, true);
        EXPECT_EQ(parent.DeleteSubkey(L"Child", c.evenWithValues), c.answer) << "case: " << c.name;
        EXPECT_EQ(test::RegistryKeyExists(kKey + L"\\Child"), c.remains) << "case: " << c.name;
    }
    const RegistryKey parent(HKEY_CURRENT_USER, kKey, true);
    EXPECT_FALSE(parent.DeleteSubkey(L"Missing", true));
    EXPECT_FALSE(parent.DeleteSubkey(L"Missing", false));
    // kKey exists but None below it does not, so this object holds no handle and must refuse
    // without touching anything.
    const RegistryKey closed(HKEY_CURRENT_USER, kKey + L"\\None", false);
    EXPECT_FALSE(closed.DeleteSubkey(L"Child", true));
}

}  // namespace
}  // namespace morvane
