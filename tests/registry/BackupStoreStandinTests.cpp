/*
 * Runs the backup-record functions against a simulated registry that can be told to fail a call
 * and that counts open handles. One test breaks a single API call inside WriteRecord and checks
 * what is left behind; the other removes one product's record while another's is still there.
 */
#include <gtest/gtest.h>

#include "registry/BackupStore.h"
#include "standin/Faults.h"
#include "standin/RegistryControl.h"
#include "support/TestRegistry.h"

namespace morvane {
namespace {

const std::wstring kProduct = L"{P}";
const std::wstring kProductKey = test::BackupRecordKey(kProduct);

TEST(BackupStoreStandin, WriteAnswersWhetherTheValueWasWritten) {
    struct Case {
        const char* name;
        const char* failing;
    };
    const Case cases[] = {{"key cannot be created", "RegCreateKeyExW"},
                          {"value cannot be set", "RegSetValueExW"}};
    for (const Case& c : cases) {
        standin::FailCall(c.failing);
        EXPECT_FALSE(WriteRecord(L"C:\\a.txt", L"*", kProduct)) << "case: " << c.name;
        EXPECT_TRUE(standin::RegistryValueNames(kProductKey).empty()) << "case: " << c.name;
        EXPECT_EQ(standin::OpenRegistryHandles(), 0) << "case: " << c.name;
    }
    // Each injected failure was used up by the write in its own case, so this one succeeds without
    // a reset.
    EXPECT_TRUE(WriteRecord(L"C:\\a.txt", L"*", kProduct));
    EXPECT_EQ(standin::OpenRegistryHandles(), 0);
}

TEST(BackupStoreStandin, RemovalClosesEveryKeyItOpens) {
    WriteRecord(L"C:\\a.txt", L"*", kProduct);
    // This second record gives the levels above kProductKey content, so only the product's own key
    // can go.
    WriteRecord(L"C:\\a.txt", L"*", L"{Other}");
    RemoveBackupRecord(kProduct);
    EXPECT_EQ(standin::OpenRegistryHandles(), 0);
    EXPECT_FALSE(standin::RegistryKeyExists(kProductKey));
    // The deletion is attempted on every level, each refusing what has content.
    EXPECT_EQ(standin::CallsOf("RegDeleteKeyW").size(), 4u);
}

}  // namespace
}  // namespace morvane
