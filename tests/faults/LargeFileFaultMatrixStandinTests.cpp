// The fault matrix (FaultMatrix.h) over a large file: more than 4 MiB, which
// the reader takes in pieces, and more than 8 Mi units, so that its last
// rule, of plain text, is applied as the text is written; a regular
// expression before it changes the text in memory. Its reads, writes and
// copies repeat the same call once per piece: each such call is faulted at
// its first and its last time, and the calls every file makes are left to
// the small tree's matrix. Its commit deletes one backup as the small tree's
// does, and is left to that matrix too. A second file, past the limits of
// an update made with small pieces, is rewritten in place a piece at a time;
// every call of its update is faulted.
#include "faults/FaultMatrix.h"

#include "actions/ExportBoundary.h"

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

// The update of a file too large to hold, with pieces of a few hundred bytes:
// UTF-8 lines whose plain rules grow the text (its rewrite reads ahead of
// each write) and shrink it, and a line appended at the end.
UINT StreamedWork(MSIHANDLE install) {
    StreamLimits limits;
    limits.above = 1024;
    limits.pieceBytes = 700;
    limits.writeUnits = 500;
    return ApplyUpdates(install, limits);
}
UINT __stdcall StreamedUpdate(MSIHANDLE install) {
    return RunAtBoundary(StreamedWork, install, ERROR_INSTALL_FAILURE);
}

CycleTemplate StreamedFileCycle() {
    std::string text = "\xEF\xBB\xBF";
    for (int i = 0; i < 120; ++i) text += "name=old \xC3\xA9t\xC3\xA9 and text the rules keep\r\n";
    // Read-only, so that the rewrite reads and writes through the handle
    // made writable after the survey read through another.
    CycleTemplate cycle{
        {{"streamed.log", text}},
        {"streamed.log"},
        [](const std::wstring& directory) {
            const std::vector<test::SetRow> sets = {{L"HUGE", L"streamed.log", L"", directory, 0}};
            const std::vector<test::RuleRow> rules = {
                {L"HUGE", L"old", L"a new and longer value", 0x02, 1, 0},
                {L"HUGE", L" and text", L"", 0x02, 2, 0},
                {L"HUGE", L"last line\r\n", L"", 0x40, 3, 0},
            };
            return test::ActionDataText(sets, rules, kProduct);
        },
        L""};
    cycle.update = StreamedUpdate;
    return cycle;
}

class StreamedFileMatrix : public FaultMatrix {
  protected:
    void SetUp() override {
        Learn(StreamedFileCycle());
        const std::string& updated = expected_.updated.at("streamed.log");
        ASSERT_EQ(updated.find("=old"), std::string::npos) << "the plain rule missed";
        ASSERT_EQ(updated.compare(updated.size() - 11, 11, "last line\r\n"), 0) << "no append";
    }
};

TEST_F(StreamedFileMatrix, FaultInTheUpdate) { FaultTheUpdate(); }

TEST_F(StreamedFileMatrix, FaultInTheRollback) { FaultTheRollback(true); }

}  // namespace
}  // namespace morvane::faults
