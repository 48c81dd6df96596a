// CheckForLinks when the platform fails it: never a false all-clear, and no
// handle left open.
#include <gtest/gtest.h>

#include "filesystem/LinkCheck.h"
#include "standin/Faults.h"
#include "standin/FilesControl.h"
#include "support/TestFiles.h"

namespace morvane {
namespace {

TEST(LinkCheckStandin, AFailedCallIsNeverNoLinkOrMissing) {
    const std::wstring dir = test::NewTestDirectory();
    test::WriteBytes(dir + L"a.txt", "a");
    for (const char* function : {"GetFullPathNameW", "GetFileAttributesW", "CreateFileW",
                                 "GetFinalPathNameByHandleW", "CompareStringOrdinal"}) {
        for (const std::wstring& path : {dir + L"a.txt", dir + L"new.txt"}) {
            standin::ResetAll();
            standin::FailCall(function, 1, -1);
            // A failed comparison reads as "not the same place", which is a link.
            const LinkCheck check = CheckForLinks(path, dir);
            EXPECT_TRUE(check == LinkCheck::Unknown || check == LinkCheck::Link)
                << "failing: " << function << " on " << test::Narrow(path);
            EXPECT_EQ(standin::OpenFileHandleCount(), 0) << "failing: " << function;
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
