// CheckForLinks when the platform fails it: never a false all-clear, and no
// handle left open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filesystem/LinkCheck.h"
#include "standin/Faults.h"
#include "standin/FilesControl.h"
#include "support/TestFiles.h"

namespace morvane {
namespace {

TEST(LinkCheckStandin, AFailedCallIsNeverNoLinkOrMissing) {
    const std::wstring dir = test::NewTestDirectory();
    test::WriteBytes(dir + L"a.txt", "a");
    const std::wstring existing = dir + L"a.txt";
    const std::wstring missing = dir + L"new.txt";
    // Differs from the name on disk in letter case alone: only its comparison
    // needs the case mapping.
    const std::wstring otherCase = dir + L"A.TXT";
    const struct {
        const char* function;
        std::vector<std::wstring> paths;
    } cases[] = {
        {"GetFullPathNameW", {existing, missing}},
        {"GetFileAttributesW", {existing, missing}},
        {"CreateFileW", {existing, missing}},
        {"GetFinalPathNameByHandleW", {existing, missing}},
        {"LCMapStringW", {otherCase}},
    };
    for (const auto& c : cases) {
        for (const std::wstring& path : c.paths) {
            standin::ResetAll();
            standin::FailCall(c.function, 1, -1);
            // A failed comparison reads as "not the same place", which is a link.
            const LinkCheck check = CheckForLinks(path, dir);
            EXPECT_TRUE(check == LinkCheck::Unknown || check == LinkCheck::Link)
                << "failing: " << c.function << " on " << test::Narrow(path);
            EXPECT_EQ(standin::OpenFileHandleCount(), 0) << "failing: " << c.function;
        }
    }
}

TEST(LinkCheckStandin, LeavesNoHandleOpen) {
    const std::wstring dir = test::NewTestDirectory();
    test::WriteBytes(dir + L"sub\\a.txt", "a");
    for (const std::wstring& path : {dir + L"sub\\a.txt", dir + L"sub\\new.txt", dir + L"sub"}) {
        CheckForLinks(path, dir);
        CheckForLinks(path, L"");
        EXPECT_EQ(standin::OpenFileHandleCount(), 0) << test::Narrow(path);
    }
}

}  // namespace
}  // namespace morvane
