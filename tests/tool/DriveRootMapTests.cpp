// Paths of a machine taken below a folder by their drive root.
#include <gtest/gtest.h>

#include "support/TestFiles.h"

#include <string>

#include "preview/DriveRootMap.h"

namespace morvane::tool {
namespace {

using test::Narrow;

TEST(DriveRootMap, TakesPathsBelowTheFolderByTheirDriveRoot) {
    const struct {
        const wchar_t* path;
        const wchar_t* mapped;  // null: no drive root
    } cases[] = {
        {L"C:\\Program Files (x86)\\App\\a.ini", L"T:\\copy\\Program Files (x86)\\App\\a.ini"},
        {L"d:\\data\\", L"T:\\copy\\data\\"},
        {L"C:\\", L"T:\\copy"},
        {L"\\\\server\\share\\conf\\x.ini", L"T:\\copy\\conf\\x.ini"},
        {L"\\\\?\\C:\\long\\path.txt", L"T:\\copy\\long\\path.txt"},
        {L"\\\\?\\UNC\\server\\share\\p.txt", L"T:\\copy\\p.txt"},
        {L"relative\\a.ini", nullptr},
        {L"C:", nullptr},
        {L"C:a.ini", nullptr},
        {L"\\\\server", nullptr},
        {L"\\\\server\\\\x", nullptr},
        {L"", nullptr},
    };
    for (const auto& c : cases) {
        // The folder's own trailing backslash does not double.
        for (const wchar_t* folder : {L"T:\\copy", L"T:\\copy\\"}) {
            const auto mapped = MapBelow(folder, c.path);
            if (c.mapped == nullptr) {
                EXPECT_FALSE(mapped.has_value()) << "case: " << Narrow(c.path);
            } else {
                ASSERT_TRUE(mapped.has_value()) << "case: " << Narrow(c.path);
                EXPECT_EQ(Narrow(*mapped), Narrow(c.mapped)) << "case: " << Narrow(c.path);
            }
        }
    }
}

}  // namespace
}  // namespace morvane::tool
