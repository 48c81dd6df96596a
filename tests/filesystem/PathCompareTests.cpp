// Paths compared, and put in the one form they compare in, as the file
// system compares names: letter case aside, in every script.
#include <gtest/gtest.h>

#include "filesystem/PathCompare.h"
#include "support/TestFiles.h"

#include <string>

namespace morvane {
namespace {

using test::Narrow;

TEST(PathCompare, UpperCaseFormIsWhatComparisonsSee) {
    const struct {
        const char* name;
        std::wstring a;
        std::wstring b;
        bool same;
    } cases[] = {
        {"ASCII letters", L"c:\\App\\web.config", L"C:\\APP\\WEB.CONFIG", true},
        {"letters beyond ASCII", L"C:\\\u00e9t\u00e9\\\u0444.txt", L"C:\\\u00c9T\u00c9\\\u0424.TXT",
         true},
        {"another name of the same length", L"C:\\a\\b.txt", L"C:\\a\\c.txt", false},
        {"a longer name", L"C:\\a\\b.txt", L"C:\\a\\b.txt2", false},
    };
    const CaseTable table;
    for (const auto& c : cases) {
        EXPECT_EQ(SamePath(c.a, c.b), c.same) << "case: " << c.name;
        EXPECT_EQ(ComparePaths(c.a, c.b, table) == PathComparison::Same, c.same)
            << "case: " << c.name;
        std::wstring upperA;
        std::wstring upperB;
        ASSERT_TRUE(UpperCasePath(c.a, table, upperA)) << "case: " << c.name;
        ASSERT_TRUE(UpperCasePath(c.b, table, upperB)) << "case: " << c.name;
        EXPECT_EQ(upperA == upperB, c.same) << "case: " << c.name << ": " << Narrow(upperA);
    }
}

}  // namespace
}  // namespace morvane
