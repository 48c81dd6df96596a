// The diff writer against what "diff -u --label before --label after"
// writes for the same two texts.
#include <gtest/gtest.h>

#include "support/TestFiles.h"

#include <string>

#include "preview/UnifiedDiff.h"

namespace morvane::tool {
namespace {

using test::Narrow;

// Lines "1\n" to "n\n".
std::wstring Numbered(int n) {
    std::wstring text;
    for (int i = 1; i <= n; ++i) text += std::to_wstring(i) + L"\n";
    return text;
}

std::wstring Replaced(std::wstring text, const std::wstring& from, const std::wstring& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

TEST(UnifiedDiff, WritesWhatDiffWrites) {
    const struct {
        const char* name;
        std::wstring before;
        std::wstring after;
        std::wstring diff;  // after the two header lines
    } cases[] = {
        {"identical texts", Numbered(5), Numbered(5), L""},
        {"both empty", L"", L"", L""},
        {"one change in the middle", Numbered(10), Replaced(Numbered(10), L"\n5\n", L"\nfive\n"),
         L"@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"},
        {"change on the first line", Numbered(6), Replaced(Numbered(6), L"1\n", L"one\n"),
         L"@@ -1,4 +1,4 @@\n-1\n+one\n 2\n 3\n 4\n"},
        {"change on the last line", Numbered(6), Replaced(Numbered(6), L"\n6\n", L"\nsix\n"),
         L"@@ -3,4 +3,4 @@\n 3\n 4\n 5\n-6\n+six\n"},
        {"two changes far apart are two hunks", Numbered(20),
         Replaced(Replaced(Numbered(20), L"\n2\n", L"\nB\n"), L"\n19\n", L"\nS\n"),
         L"@@ -1,5 +1,5 @@\n 1\n-2\n+B\n 3\n 4\n 5\n@@ -16,5 +16,5 @@\n 16\n 17\n 18\n-19\n+S\n "
         L"20\n"},
        {"changes six lines apart are one hunk", Numbered(12),
         Replaced(Replaced(Numbered(12), L"\n3\n", L"\nC\n"), L"\n10\n", L"\nJ\n"),
         L"@@ -1,12 +1,12 @@\n 1\n 2\n-3\n+C\n 4\n 5\n 6\n 7\n 8\n 9\n-10\n+J\n 11\n 12\n"},
        {"lines added at the end", L"a\nb\n", L"a\nb\nc\nd\n",
         L"@@ -1,2 +1,4 @@\n a\n b\n+c\n+d\n"},
        {"lines removed at the start", L"x\ny\na\n", L"a\n", L"@@ -1,3 +1 @@\n-x\n-y\n a\n"},
        {"everything from nothing", L"", L"new\n", L"@@ -0,0 +1 @@\n+new\n"},
        {"text appended without a final line break", L"a\nb", L"a\nb\nc",
         L"@@ -1,2 +1,3 @@\n a\n-b\n\\ No newline at end of file\n+b\n+c\n\\ No newline at end of "
         L"file\n"},
        {"only the final line break added", L"a\nb", L"a\nb\n",
         L"@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n"},
        {"a kept last line without a line break", L"1\n2\nend", L"one\n2\nend",
         L"@@ -1,3 +1,3 @@\n-1\n+one\n 2\n end\n\\ No newline at end of file\n"},
        {"CR LF lines keep their CR", L"[Log]\r\nLevel=debug\r\n", L"[Log]\r\nLevel=warning\r\n",
         L"@@ -1,2 +1,2 @@\n [Log]\r\n-Level=debug\r\n+Level=warning\r\n"},
        {"replacement of several lines: what goes, then what comes", L"a\nb\nc\nd\n",
         L"a\nB\nC\nd\n", L"@@ -1,4 +1,4 @@\n a\n-b\n-c\n+B\n+C\n d\n"},
    };
    for (const auto& c : cases) {
        const std::wstring diff = UnifiedDiff(c.before, c.after, L"before", L"after");
        const std::wstring expected = c.diff.empty() ? L"" : L"--- before\n+++ after\n" + c.diff;
        EXPECT_EQ(Narrow(diff), Narrow(expected)) << "case: " << c.name;
    }
}

TEST(UnifiedDiff, StaysExactForTextsThatDifferEverywhere) {
    std::wstring before, after;
    for (int i = 0; i < 6000; ++i) {
        before += L"old " + std::to_wstring(i) + L"\n";
        after += L"new " + std::to_wstring(i) + L"\n";
    }
    const std::wstring diff = UnifiedDiff(before, after, L"a", L"b");
    EXPECT_EQ(diff.rfind(L"--- a\n+++ b\n@@ -1,6000 +1,6000 @@\n-old 0\n", 0), 0u);
    EXPECT_NE(diff.find(L"-old 5999\n+new 0\n"), std::wstring::npos);
}

}  // namespace
}  // namespace morvane::tool
