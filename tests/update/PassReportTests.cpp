// What the update pass tells its target of each file and set: how each file
// came out, in which encoding, and how many matches each replace rule
// replaced, per file and over the set, also where the rules change nothing
// and where a large text goes through its last rules only as it is compared.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/ContentRule.h"
#include "model/ReplaceRule.h"
#include "model/TxtManager.h"
#include "update/UpdatePass.h"
#include "update/UpdateTarget.h"
#include "support/RecordingTarget.h"
#include "support/TestSets.h"
#include "support/TestFiles.h"

namespace morvane {
namespace {

using test::AddContent;
using test::AddReplace;
using test::AddSet;
using test::NewTestDirectory;
using test::RecordingTarget;
using test::WriteBytes;

const wchar_t kProduct[] = L"{7E1D6C0A-3B52-4F0E-9A51-PASSREPORT00}";

std::size_t MatchesOf(const std::vector<RuleMatches>& matches, const ReplaceRule* rule) {
    for (const RuleMatches& m : matches) {
        if (m.rule == rule) return m.matches;
    }
    return 999;
}

TEST(PassReport, TellsEachFilesOutcomeAndEachRulesMatches) {
    const std::wstring dir = NewTestDirectory();
    WriteBytes(dir + L"a.ini", "k=old old\r\n");
    WriteBytes(dir + L"b.ini", "k=same\r\n");
    WriteBytes(dir + L"c.ini", std::string("\xFF\xFEo\0l\0d\0", 8));
    WriteBytes(dir + L"log.txt", "one\r\n");
    TxtManager manager;
    manager.ProductCode = kProduct;
    FileSet& inis = AddSet(manager, L"Inis", dir, L"*.ini");
    const ReplaceRule* old = AddReplace(manager, inis, 1, 0, L"old", L"new");
    // Matches "same" and gives it back: a match, but no change.
    const ReplaceRule* same =
        AddReplace(manager, inis, 2, RuleOption::RegularExpression, L"s[a-z]+e", L"$&");
    const ReplaceRule* none = AddReplace(manager, inis, 3, 0, L"absent", L"x");
    FileSet& logs = AddSet(manager, L"Logs", dir, L"log.txt");
    AddContent(manager, logs, 1, RuleOption::AppendText, L"two\r\n");
    FileSet& made = AddSet(manager, L"Made", dir, L"made.txt");
    AddContent(manager, made, 1, RuleOption::CreateIfMissing, L"made", 2);

    RecordingTarget target(kProduct);
    ASSERT_EQ(UpdatePass(manager, target, target).Run(), 0u);
    EXPECT_TRUE(target.failures.empty());

    struct Expected {
        const wchar_t* file;
        FileOutcome outcome;
        TextEncoding encoding;
    };
    const Expected expected[] = {
        {L"a.ini", FileOutcome::Changed, TextEncoding::Ansi},
        {L"b.ini", FileOutcome::Unchanged, TextEncoding::Ansi},
        {L"c.ini", FileOutcome::Changed, TextEncoding::Utf16LeBom},
        {L"log.txt", FileOutcome::AppendedTo, TextEncoding::Ansi},
        {L"made.txt", FileOutcome::Created, TextEncoding::Utf16LeBom},
    };
    for (const Expected& e : expected) {
        const std::wstring path = dir + e.file;
        ASSERT_EQ(target.files.count(path), 1u) << test::Narrow(e.file);
        EXPECT_EQ(target.files[path].outcome, e.outcome) << test::Narrow(e.file);
        EXPECT_EQ(target.files[path].encoding, e.encoding) << test::Narrow(e.file);
    }
    EXPECT_EQ(MatchesOf(target.files[dir + L"a.ini"].effects.matches, old), 2u);
    EXPECT_EQ(MatchesOf(target.files[dir + L"b.ini"].effects.matches, same), 1u);

    const SetReport& set = target.sets[L"Inis"];
    EXPECT_EQ(set.changed, 2u);
    EXPECT_EQ(set.unchanged, 1u);
    ASSERT_EQ(set.matches.size(), 3u);
    EXPECT_EQ(set.matches[0].rule, old);
    EXPECT_EQ(set.matches[0].matches, 3u);
    EXPECT_EQ(set.matches[1].matches, 1u);
    EXPECT_EQ(set.matches[2].rule, none);
    EXPECT_EQ(set.matches[2].matches, 0u);
    EXPECT_EQ(target.sets[L"Logs"].appendedTo, 1u);
    EXPECT_EQ(target.sets[L"Made"].created, 1u);
    EXPECT_TRUE(target.sets[L"Logs"].matches.empty());
}

// Path rules tell the pass what their edits did, so that it compares a text
// with the one before them only where they cannot: a value set to what it
// was, or set away and back by two rules of either length, leaves the file
// unchanged; a value of the same length set to another changes it.
TEST(PassReport, PathRulesChangeAFileOnlyWhereTheTextDiffers) {
    const std::wstring dir = NewTestDirectory();
    const struct {
        const wchar_t* file;
        std::vector<const wchar_t*> values;  // one path rule each, in Order
        FileOutcome outcome;
        const char* after;
    } cases[] = {
        {L"changed.xml", {L"8"}, FileOutcome::Changed, "<c v=\"8\"/>"},
        {L"kept.xml", {L"1"}, FileOutcome::Unchanged, "<c v=\"1\"/>"},
        {L"swapped.xml", {L"2", L"1"}, FileOutcome::Unchanged, "<c v=\"1\"/>"},
        {L"grown.xml", {L"22", L"1"}, FileOutcome::Unchanged, "<c v=\"1\"/>"},
        {L"twice.xml", {L"2", L"3"}, FileOutcome::Changed, "<c v=\"3\"/>"},
    };
    TxtManager manager;
    manager.ProductCode = kProduct;
    for (const auto& c : cases) {
        WriteBytes(dir + c.file, "<c v=\"1\"/>");
        FileSet& set = AddSet(manager, c.file, dir, c.file);
        std::int32_t order = 1;
        for (const wchar_t* value : c.values) {
            AddReplace(manager, set, order++, RuleOption::XmlPath, L"/c/@v", value);
        }
    }

    RecordingTarget target(kProduct);
    ASSERT_EQ(UpdatePass(manager, target, target).Run(), 0u);
    EXPECT_TRUE(target.failures.empty());
    for (const auto& c : cases) {
        const std::wstring path = dir + c.file;
        ASSERT_EQ(target.files.count(path), 1u) << test::Narrow(c.file);
        EXPECT_EQ(target.files[path].outcome, c.outcome) << test::Narrow(c.file);
        EXPECT_EQ(test::ReadBytes(path), c.after) << test::Narrow(c.file);
    }
}

// A failed file is told as failed, and its report to the installer names
// the set and the Order of the rule that failed it after the file.
TEST(PassReport, AFailedFileNamesItsSetAndRule) {
    const std::wstring dir = NewTestDirectory();
    WriteBytes(dir + L"a.ini", "k=old\r\n");
    TxtManager manager;
    manager.ProductCode = kProduct;
    FileSet& inis = AddSet(manager, L"Inis", dir, L"*.ini");
    AddReplace(manager, inis, 1, 0, L"old", L"new");
    AddReplace(manager, inis, 7, RuleOption::RegularExpression, L"(unclosed", L"x");

    RecordingTarget target(kProduct);
    ASSERT_EQ(UpdatePass(manager, target, target).Run(), 0u);
    ASSERT_EQ(target.failures.size(), 1u);
    EXPECT_EQ(target.failures[0].ErrorNumber, 4159);
    EXPECT_EQ(ArgumentTexts(target.failures[0].Arguments),
              (std::vector<std::wstring>{dir + L"a.ini", L"Inis", L"7"}));
    EXPECT_EQ(target.files[dir + L"a.ini"].outcome, FileOutcome::Failed);
    EXPECT_EQ(target.sets[L"Inis"].failed, 1u);
}

}  // namespace
}  // namespace morvane
