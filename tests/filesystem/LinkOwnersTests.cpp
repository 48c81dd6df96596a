// The links above a folder, and whether an account the update trusts made
// them, on the stand-in and under Wine. Wine tells the owner of what a link
// leads to, not of the link: there a link the test made is the test's own
// either way. The owners of links made by others are shown on the stand-in,
// through the whole update (tests/actions/UnsafePathsStandinTests.cpp).
#include <gtest/gtest.h>

#include <string>

#include "filesystem/LinkOwners.h"
#include "support/TestFiles.h"
#include "support/TestLinks.h"

namespace morvane {
namespace {

using test::MakeDirectories;
using test::Narrow;

TEST(LinkOwners, LinksTheUpdatesOwnAccountMadeAreFollowed) {
    const std::wstring base = test::NewTestDirectory();
    MakeDirectories(base + L"real\\app\\conf\\");
    test::MakeLink(base + L"via", base + L"real");
    const struct {
        const char* name;
        std::wstring folder;
    } cases[] = {
        {"no link on the way", base + L"real\\app\\conf"},
        {"a link two folders up", base + L"via\\app\\conf\\"},
        {"the folder itself is not looked at", base + L"via"},
        {"a folder on the way missing", base + L"gone\\app"},
    };
    for (const auto& c : cases) {
        std::wstring link = L"unchanged";
        EXPECT_EQ(TrustOfLinksAbove(c.folder, link), LinkTrust::Trusted) << c.name;
        EXPECT_TRUE(link.empty()) << c.name << ": " << Narrow(link);
    }
}

}  // namespace
}  // namespace morvane
