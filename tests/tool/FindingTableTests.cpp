// The authoring guide lists every kind of finding lint gives, with the
// severity lint gives it, and every message of the kit's Error table: a code
// or a number added to the tool or the kit without its line in the guide
// fails here.
#include <gtest/gtest.h>

#include "support/TestFiles.h"

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "errors/MessageNumbers.h"
#include "lint/FindingKinds.h"

namespace morvane::tool {
namespace {

std::string ReadSourceFile(const std::string& relative) {
    std::ifstream in(std::string(MORVANE_SOURCE_DIR) + "/" + relative, std::ios::binary);
    EXPECT_TRUE(in) << relative;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using test::Narrow;

const char* SeverityWord(Severity severity) {
    switch (severity) {
        case Severity::Error:
            return "error";
        case Severity::Warning:
            return "warning";
        case Severity::Note:
            return "note";
    }
    return "";
}

// The first cells of the guide's table rows ("| M201 | error | ..." gives
// "M201 error"), for every row whose first cell starts with `prefix`.
std::set<std::string> TableRows(const std::string& guide, const std::string& prefix,
                                bool withSecondCell) {
    std::set<std::string> rows;
    std::istringstream lines(guide);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("| " + prefix, 0) != 0) continue;
        const std::size_t first = line.find(" |", 2);
        std::string row = line.substr(2, first - 2);
        if (withSecondCell) {
            const std::size_t second = line.find(" |", first + 2);
            row += " " + line.substr(first + 3, second - first - 3);
        }
        rows.insert(row);
    }
    return rows;
}

TEST(FindingTable, TheGuideListsEveryFindingWithItsSeverity) {
    const std::set<std::string> rows = TableRows(ReadSourceFile("authoring/README.md"), "M", true);
    for (const FindingKind& kind : Findings::kAll) {
        const std::string row = Narrow(kind.code) + " " + SeverityWord(kind.severity);
        EXPECT_EQ(rows.count(row), 1u)
            << "no line \"| " << Narrow(kind.code) << " | " << SeverityWord(kind.severity)
            << " |\" in authoring/README.md";
    }
}

TEST(FindingTable, TheGuideListsEveryErrorMessageOfTheKit) {
    const std::set<std::string> rows =
        TableRows(ReadSourceFile("authoring/README.md"), "41", false);
    std::istringstream idt(ReadSourceFile("authoring/tables/Error.idt"));
    std::string line;
    for (int header = 0; header < 3; ++header) std::getline(idt, line);
    std::size_t messages = 0;
    while (std::getline(idt, line)) {
        if (line.empty()) continue;
        const std::string number = line.substr(0, line.find('\t'));
        if (number == std::to_string(morvane::kErrorHeaderRow)) continue;
        EXPECT_EQ(rows.count(number), 1u)
            << "no line \"| " << number << " |\" under Error messages in authoring/README.md";
        ++messages;
    }
    EXPECT_GT(messages, 0u);
}

}  // namespace
}  // namespace morvane::tool
