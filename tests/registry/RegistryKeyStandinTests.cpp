/*
 * Checks RegistryKey where a real registry gives no hold: how many handles are open or were
 * closed, and what happens when a chosen API call fails. Each test fills the simulated registry
 * through the standin functions, optionally arms a failure with FailCall, then uses the key. A
 * failure must be armed right before the call it is meant for, since it hits the next matching
 * calls and is then spent.
 */
#include <gtest/gtest.h>

#include <utility>

#include "registry/RegistryKey.h"
#include "standin/Faults.h"
#include "standin/RegistryControl.h"

namespace morvane {
namespace {

// The three closes are the Software handle given up by the move assignment, the Child key that
// DeleteSubkey opens to look for values, and the Software\\T handle at the end of the scope. That
// last handle passed through a, b and c, so a move that left its source filled would close it
// twice.
TEST(RegistryKeyStandin, EveryHandleIsClosedOnceWhateverHappensToTheKey) {
    {
        RegistryKey a(HKEY_CURRENT_USER, L"Software\\T", true);
        EXPECT_EQ(standin::OpenRegistryHandles(), 1);
        RegistryKey b(std::move(a));
        EXPECT_EQ(a.Handle(), nullptr);
        EXPECT_EQ(standin::OpenRegistryHandles(), 1);
        RegistryKey c(HKEY_CURRENT_USER, L"Software", false);
        EXPECT_EQ(standin::OpenRegistryHandles(), 2);
        c = std::move(b);  // closes what c held
        EXPECT_EQ(standin::OpenRegistryHandles(), 1);
        standin::SetRegistryText(L"Software\\T\\Child", L"v", REG_SZ, L"x");
        c.DeleteSubkey(L"Child", false);
        EXPECT_EQ(standin::OpenRegistryHandles(), 1);
    }
    EXPECT_EQ(standin::OpenRegistryHandles(), 0);
    EXPECT_EQ(standin::CallsOf("RegCloseKey").size(), 3u);
}

TEST(RegistryKeyStandin, EnumeratesValuesInTheOrderAFreshKeyReceivedThem) {
    for (const wchar_t* name : {L"zeta", L"Alpha", L"mid"}) {
        standin::SetRegistryText(L"Software\\T", name, REG_SZ, L"x");
    }
    // Setting an existing value again keeps its place.
    standin::SetRegistryText(L"Software\\T", L"ZETA", REG_SZ, L"y");
    const RegistryKey key(HKEY_CURRENT_USER, L"Software\\T", false);
    EXPECT_EQ(key.EnumerateValueNames(), (std::vector<std::wstring>{L"zeta", L"Alpha", L"mid"}));
}

TEST(RegistryKeyStandin, FailedCallsLeaveTheKeyClosedOrTheTextUnchanged) {
    standin::FailCall("RegCreateKeyExW");
    const RegistryKey failed(HKEY_CURRENT_USER, L"Software\\T", true);
    EXPECT_EQ(failed.Handle(), nullptr);
    EXPECT_FALSE(standin::RegistryKeyExists(L"Software\\T"));

    standin::SetRegistryText(L"Software\\T", L"v", REG_SZ, L"data");
    const RegistryKey key(HKEY_CURRENT_USER, L"Software\\T", false);
    std::wstring out = L"unchanged";
    // Only the next query fails. The second one below reads the same value through the same key,
    // which shows that a failed read does not spoil the handle.
    standin::FailCall("RegQueryValueExW");
    EXPECT_FALSE(key.QueryString(L"v", out));
    EXPECT_EQ(out, L"unchanged");
    EXPECT_TRUE(key.QueryString(L"v", out));
    EXPECT_EQ(out, L"data");
}

TEST(RegistryKeyStandin, AValueThatCannotBeEnumeratedLeavesOutThatValueOnly) {
    struct Case {
        const char* name;
        int nth;    // the failing RegEnumValueW call
        int count;  // how many calls from it on fail (-1: all)
        std::vector<std::wstring> listed;
    };
    const Case cases[] = {
        {"first value", 1, 1, {L"b", L"c", L"d"}},
        {"a value inside", 3, 1, {L"a", L"b", L"d"}},
        {"last value", 4, 1, {L"a", L"b", L"c"}},
        {"two in a row", 2, 2, {L"a", L"d"}},
        // A call that fails for good cannot keep the enumeration going.
        {"every call", 1, -1, {}},
    };
    for (const Case& c : cases) {
        // Clears the values and the armed failure of the case before, so that nth counts from the
        // first call of this case.
        standin::ResetAll();
        for (const wchar_t* name : {L"a", L"b", L"c", L"d"}) {
            standin::SetRegistryText(L"Software\\T", name, REG_SZ, L"x");
        }
        const RegistryKey key(HKEY_CURRENT_USER, L"Software\\T", false);
        // With nth 2 and count 2, calls 2 and 3 fail: b and c are missing, while a and d are
        // listed.
        standin::FailCall("RegEnumValueW", c.nth, c.count);
        EXPECT_EQ(key.EnumerateValueNames(), c.listed) << "case: " << c.name;
    }
    // Without the key's count of values the same holds.
    standin::FailCall("RegQueryInfoKeyW");
    // The values a to d of the last case are still set, because ResetAll runs only at the top of
    // the loop. Failing the second call therefore leaves out b alone.
    standin::FailCall("RegEnumValueW", 2);
    const RegistryKey key(HKEY_CURRENT_USER, L"Software\\T", false);
    EXPECT_EQ(key.EnumerateValueNames(), (std::vector<std::wstring>{L"a", L"c", L"d"}));
}

TEST(RegistryKeyStandin, OpenedForReadingCannotWrite) {
    standin::CreateRegistryKey(L"Software\\T");
    const RegistryKey key(HKEY_CURRENT_USER, L"Software\\T", false);
    const BYTE data[] = {'x', 0, 0, 0};
    // Goes to the API directly with the key's handle, so the refusal comes from the access the
    // handle was opened with. The four bytes are the UTF-16 text "x" and its NUL.
    EXPECT_EQ(RegSetValueExW(key.Handle(), L"v", 0, REG_SZ, data, sizeof data),
              static_cast<LSTATUS>(ERROR_ACCESS_DENIED));
}

}  // namespace
}  // namespace morvane
