// How the stand-in turns Windows paths into host paths: like Windows, names are
// matched without regard to case and "." and ".." are resolved first.
#include <gtest/gtest.h>

#include <string>

#include "standin/DriveMap.h"
#include "support/TestFiles.h"

using morvane::test::NewTestDirectory;
using morvane::test::WriteBytes;

namespace {

TEST(DriveMapStandin, ResolvesLikeWindows) {
    const std::wstring dir = NewTestDirectory();
    WriteBytes(dir + L"Sub\\File.TXT", "x");
    const std::string host = standin::HostPathOf(dir + L"Sub\\File.TXT");
    ASSERT_FALSE(host.empty());
    const struct {
        const char* name;
        std::wstring path;
    } same[] = {
        {"other case", dir + L"SUB\\file.txt"},
        {"forward slashes", dir + L"sub/FILE.txt"},
        {"dot and dot-dot", dir + L"sub\\.\\..\\Sub\\File.TXT"},
        {"trailing dots and spaces", dir + L"Sub\\File.TXT. ."},
        {"long-path prefix", L"\\\\?\\" + dir + L"sub\\file.txt"},
        {"doubled backslashes", dir + L"Sub\\\\File.TXT"},
    };
    for (const auto& c : same) EXPECT_EQ(standin::HostPathOf(c.path), host) << "case: " << c.name;

    // A missing name keeps its case after the existing part.
    const std::string created = standin::HostPathOf(dir + L"SUB\\New.Txt");
    EXPECT_EQ(created, host.substr(0, host.rfind('/')) + "/New.Txt");

    EXPECT_EQ(standin::HostPathOf(L"Q:\\a.txt"), "") << "case: unmapped drive";
    EXPECT_EQ(standin::HostPathOf(L"a.txt"), "") << "case: relative";
    EXPECT_EQ(standin::HostPathOf(L"\\\\server\\share\\a"), "") << "case: unc";
    EXPECT_EQ(standin::HostPathOf(L"C:a"), standin::HostPathOf(L"C:\\a")) << "case: drive-relative";
}

}  // namespace
