// The fault matrix (FaultMatrix.h) over a large file: more than 4 MiB, which
// the reader takes in pieces, and more than 8 Mi units, so that its last
// rule, of plain text, is applied as the text is written; a regular
// expression before it changes the text in memory. Its reads, writes and
// copies repeat the same call once per piece: each such call is faulted at
// its first and its last time, and the calls every file makes are left to
// the small tree's matrix. Its commit deletes one backup as the small tree's
// does, and is left to that matrix too.
#include "faults/FaultMatrix.h"

#include "support/ActionDataText.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace morvane::faults {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// ANSI text of just over `bytes` bytes: its first line for the regular
// expression, then lines that each hold one "old" for the plain rule.
std::string LargeText(std::size_t bytes) {
    const std::string line = "line=old, and text around it that no rule changes\r\n";
    std::string text = "name=first\r\n";
    text.reserve(bytes + line.size());
    while (text.size() <= bytes) text += line;
    return text;
}

CycleTemplate LargeFileCycle() {
    return CycleTemplate{
        {{"large.log", LargeText(8 * kMiB + 64 * 1024)}},
        {},
        [](const std::wstring& directory) {
            const std::vector<test::SetRow> sets = {{L"LARGE", L"large.log", L"", directory, 0}};
            const std::vector<test::RuleRow> rules = {
                {L"LARGE", L"name=(\\w+)", L"key=$1", 0x01, 1, 0},
                {L"LARGE", L"old", L"new", 0x02, 2, 0},
            };
            return test::ActionDataText(sets, rules, kProduct);
        },
        L""};
}

class LargeFileMatrix : public FaultMatrix {
  protected:
    void SetUp() override {
        Learn(LargeFileCycle());
        const std::string& updated = expected_.updated.at("large.log");
        ASSERT_EQ(updated.compare(0, 10, "key=first\r"), 0) << "the regular expression missed";
        ASSERT_EQ(updated.find("=old"), std::string::npos) << "the plain rule missed";
    }
};

TEST_F(LargeFileMatrix, FaultInTheUpdate) { FaultTheUpdate(true); }

TEST_F(LargeFileMatrix, FaultInTheRollback) { FaultTheRollback(true); }

}  // namespace
}  // namespace morvane::faults
