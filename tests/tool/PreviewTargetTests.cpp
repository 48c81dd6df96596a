// The update pass run with the preview's target: the same pass as an
// installation's, over a folder of copies, which it changes, while no backup
// is made and nothing is recorded; the target keeps each file's text before
// and after, and what failed.
#include <gtest/gtest.h>

#include <string>

#include "actiondata/ActionDataSchema.h"
#include "model/TxtManager.h"
#include "preview/PackageRunFacts.h"
#include "preview/PreviewTarget.h"
#include "preview/RuleTally.h"
#include "support/TestFiles.h"
#include "support/TestRegistry.h"
#include "support/TestSets.h"
#include "update/UpdatePass.h"

namespace morvane::tool {
namespace {

using test::AddContent;
using test::AddReplace;
using test::AddSet;
using test::EntriesOf;
using test::FileExists;
using test::NewTestDirectory;
using test::ReadBytes;
using test::WriteBytes;

const wchar_t kProduct[] = L"{7E1D6C0A-3B52-4F0E-9A51-PREVIEWTEST0}";

TEST(PreviewTarget, ThePassChangesTheCopiesAndRecordsNothing) {
    const std::wstring dir = NewTestDirectory();
    WriteBytes(dir + L"a.ini", "x=old\r\n");
    WriteBytes(dir + L"b.ini", "y=kept\r\n");
    TxtManager manager;
    manager.ProductCode = kProduct;
    FileSet& inis = AddSet(manager, L"Inis", dir, L"*.ini");
    AddReplace(manager, inis, 1, 0, L"old", L"new");
    FileSet& created = AddSet(manager, L"New", dir, L"new.txt");
    AddContent(manager, created, 1, 32, L"made\r\n", 1);

    PreviewTarget preview;
    EXPECT_EQ(UpdatePass(manager, preview, preview).Run(), 0u);

    ASSERT_EQ(preview.Changes().size(), 2u);
    const PreviewChange& a = preview.Changes().at(dir + L"a.ini");
    EXPECT_FALSE(a.created);
    EXPECT_EQ(a.before, L"x=old\r\n");
    EXPECT_EQ(a.after, L"x=new\r\n");
    EXPECT_EQ(a.encoding, TextEncoding::Ansi);
    const PreviewChange& made = preview.Changes().at(dir + L"new.txt");
    EXPECT_TRUE(made.created);
    EXPECT_EQ(made.after, L"made\r\n");
    EXPECT_EQ(made.encoding, TextEncoding::Utf8Bom);
    EXPECT_TRUE(preview.Failures().empty());

    // The copies hold what the installation would write, and nothing else
    // appeared: no backup beside them, no record in the registry.
    EXPECT_EQ(ReadBytes(dir + L"a.ini"), "x=new\r\n");
    EXPECT_EQ(ReadBytes(dir + L"b.ini"), "y=kept\r\n");
    EXPECT_EQ(ReadBytes(dir + L"new.txt"), "\xEF\xBB\xBFmade\r\n");
    EXPECT_EQ(EntriesOf(dir).size(), 3u);
    EXPECT_FALSE(test::RegistryKeyExists(test::BackupRecordKey(kProduct)));
}

TEST(PreviewTarget, AFailedFileIsReportedAndGoesBackToWhatItsUpdateFound) {
    const std::wstring dir = NewTestDirectory();
    WriteBytes(dir + L"a.ini", "x=old\r\n");
    TxtManager manager;
    manager.ProductCode = kProduct;
    // The first set changes a.ini; the second set's rule then fails on it.
    // The sets run in the order they were added: Good changes the file, then
    // Bad fails on it and leaves Good's change.
    FileSet& good = AddSet(manager, L"Good", dir, L"a.ini");
    AddReplace(manager, good, 1, 0, L"old", L"new");
    FileSet& bad = AddSet(manager, L"Bad", dir, L"a.ini");
    AddReplace(manager, bad, 1, 1, L"(unclosed", L"x");

    PreviewTarget preview;
    EXPECT_EQ(UpdatePass(manager, preview, preview).Run(), 0u);  // no StopOnError: the pass goes on

    ASSERT_EQ(preview.Failures().size(), 1u);
    EXPECT_EQ(preview.Failures()[0].ErrorNumber, 4159);
    EXPECT_EQ(ArgumentTexts(preview.Failures()[0].Arguments).at(0), dir + L"a.ini");
    ASSERT_EQ(preview.Changes().size(), 1u);
    EXPECT_EQ(preview.Changes().at(dir + L"a.ini").after, L"x=new\r\n");
    EXPECT_EQ(ReadBytes(dir + L"a.ini"), "x=new\r\n");
    EXPECT_FALSE(FileExists(dir + L"a.ini.back"));

    // Whichever set ran first: a file entry that failed before its backup
    // undoes nothing, not even another set's change.
    FileEntry failedEarly;
    failedEarly.Path = dir + L"a.ini";
    preview.Restore(failedEarly, L"", preview);
    EXPECT_EQ(preview.Changes().count(dir + L"a.ini"), 1u);
    EXPECT_EQ(ReadBytes(dir + L"a.ini"), "x=new\r\n");
}

TEST(PreviewTarget, StopOnErrorFailsThePass) {
    const std::wstring dir = NewTestDirectory();
    WriteBytes(dir + L"a.ini", "x=old\r\n");
    TxtManager manager;
    FileSet& bad = AddSet(manager, L"Bad", dir, L"a.ini", 1 | 16);
    AddReplace(manager, bad, 1, 1, L"(unclosed", L"x");
    PreviewTarget preview;
    EXPECT_EQ(UpdatePass(manager, preview, preview).Run(), 1603u);
    ASSERT_EQ(preview.Failures().size(), 1u);
    EXPECT_TRUE(preview.Changes().empty());
    EXPECT_EQ(ReadBytes(dir + L"a.ini"), "x=old\r\n");
}

// Each replace rule's matches, and in how many files, as preview prints
// them; and what lint learns of a pass over the package's own files: the
// files, whether all are the package's, a non-ASCII text put into a file
// read as ANSI.
TEST(PreviewTarget, ThePassTellsWhatEachRuleDidInEachFile) {
    const std::wstring dir = NewTestDirectory();
    WriteBytes(dir + L"a.ini", "x=old old\r\n");                      // ANSI
    WriteBytes(dir + L"b.ini", "\xEF\xBB\xBFx=old caf\xC3\xA9\r\n");  // UTF-8 with a mark
    WriteBytes(dir + L"log.txt", "start\r\n");
    TxtManager manager;
    manager.ProductCode = kProduct;
    FileSet& inis = AddSet(manager, L"Inis", dir, L"*.ini");
    AddReplace(manager, inis, 1, 0, L"old", L"n\u00E9w");
    AddReplace(manager, inis, 2, 0, L"absent", L"x");
    AddReplace(manager, inis, 3, 0, L"caf", L"bar");
    FileSet& log = AddSet(manager, L"Log", dir, L"log.txt");
    AddContent(manager, log, 1, 64, L"\u00FCber\r\n", 0);

    PreviewTarget preview;
    ASSERT_EQ(UpdatePass(manager, preview, preview).Run(), 0u);

    ASSERT_EQ(preview.SetReports().count(L"Inis"), 1u);
    const std::vector<RuleTally> tallies = TallyRules(preview.SetReports().at(L"Inis"));
    ASSERT_EQ(tallies.size(), 3u);
    const std::pair<std::size_t, std::size_t> counts[] = {{3, 2}, {0, 0}, {1, 1}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tallies[i].order, static_cast<std::int32_t>(i + 1));
        EXPECT_EQ(std::make_pair(tallies[i].matches, tallies[i].files), counts[i])
            << "rule " << i + 1;
    }

    PathMap paths;
    paths.Add(dir, L"C:\\App\\");
    const auto runs = PackageRunFacts(manager, preview, paths, [](const std::wstring& path) {
        return path != L"C:\\App\\b.ini";
    });
    ASSERT_EQ(runs.size(), 2u);
    const SetRunFacts& inisRun = runs.at(L"Inis");
    EXPECT_EQ(inisRun.files, (std::vector<std::wstring>{L"C:\\App\\a.ini", L"C:\\App\\b.ini"}));
    EXPECT_FALSE(inisRun.onlyPackageFiles);
    ASSERT_EQ(inisRun.rules.size(), 3u);
    EXPECT_EQ(inisRun.rules[0].matches, 3u);
    EXPECT_EQ(inisRun.rules[0].ansiFiles, (std::vector<std::wstring>{L"C:\\App\\a.ini"}));
    EXPECT_TRUE(inisRun.rules[1].ansiFiles.empty());
    EXPECT_TRUE(inisRun.rules[2].ansiFiles.empty());  // b.ini is UTF-8
    const SetRunFacts& logRun = runs.at(L"Log");
    EXPECT_TRUE(logRun.onlyPackageFiles);
    ASSERT_EQ(logRun.rules.size(), 1u);
    EXPECT_EQ(logRun.rules[0].order, 1);
    EXPECT_EQ(logRun.rules[0].ansiFiles, (std::vector<std::wstring>{L"C:\\App\\log.txt"}));
}

TEST(PreviewTarget, PathRulesAreCountedAndShownAsTheOthers) {
    const std::wstring dir = NewTestDirectory();
    WriteBytes(dir + L"a.config", "<c>\r\n  <add key=\"P\" value=\"1\" />\r\n</c>\r\n");
    WriteBytes(dir + L"b.config", "<c><add key=\"Q\" value=\"2\"/></c>");
    WriteBytes(dir + L"bad.config", "<c>&</c>");
    TxtManager manager;
    manager.ProductCode = kProduct;
    FileSet& configs = AddSet(manager, L"Cfg", dir, L"*.config");
    AddReplace(manager, configs, 1, RuleOption::XmlPath, L"//add/@value", L"a&b");
    AddReplace(manager, configs, 2, RuleOption::XmlPath | RuleOption::CreatePath,
               L"/c/add[@key='R']/@value", L"3");

    PreviewTarget preview;
    UpdatePass(manager, preview, preview).Run();

    const PreviewChange& a = preview.Changes().at(dir + L"a.config");
    EXPECT_EQ(a.after,
              L"<c>\r\n  <add key=\"P\" value=\"a&amp;b\" />\r\n  <add key=\"R\" value=\"3\" "
              L"/>\r\n</c>\r\n");
    // The file that is not well-formed is the one failure, and keeps its text.
    ASSERT_EQ(preview.Failures().size(), 1u);
    EXPECT_EQ(ReadBytes(dir + L"bad.config"), "<c>&</c>");
    const std::vector<RuleTally> tallies = TallyRules(preview.SetReports().at(L"Cfg"));
    ASSERT_EQ(tallies.size(), 2u);
    EXPECT_EQ(std::make_pair(tallies[0].matches, tallies[0].files),
              std::make_pair(std::size_t{2}, std::size_t{2}));
    EXPECT_EQ(std::make_pair(tallies[1].matches, tallies[1].files),
              std::make_pair(std::size_t{2}, std::size_t{2}));
}

}  // namespace
}  // namespace morvane::tool
