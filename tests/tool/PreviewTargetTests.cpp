// The update pass run with the preview's target: the same pass as an
// installation's, over a folder of copies, which it changes, while no backup
// is made and nothing is recorded; the target keeps each file's text before
// and after, and what failed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/ContentRule.h"
#include "model/ReplaceRule.h"
#include "model/TxtManager.h"
#include "preview/PreviewTarget.h"
#include "support/TestFiles.h"
#include "support/TestRegistry.h"
#include "update/UpdatePass.h"

namespace morvane::tool {
namespace {

using test::EntriesOf;
using test::FileExists;
using test::NewTestDirectory;
using test::ReadBytes;
using test::WriteBytes;

const wchar_t kProduct[] = L"{7E1D6C0A-3B52-4F0E-9A51-PREVIEWTEST0}";

// A set over `directory` with rules added by the caller; the reference holds
// until the next set is added.
FileSet& AddSet(TxtManager& manager, const std::wstring& key, const std::wstring& directory,
                const std::wstring& fileName, std::int32_t options = 1) {
    FileSet set;
    set.Key = key;
    set.Directory = directory;
    set.FileName = fileName;
    set.Options = options;
    manager.FileSets.Add(std::move(set));
    return *manager.FileSets.Find(key);
}

void AddRule(TxtManager& manager, FileSet& set, std::unique_ptr<UpdateRule> rule) {
    set.Rules.push_back(rule.get());
    manager.Rules.push_back(std::move(rule));
}

TEST(PreviewTarget, ThePassChangesTheCopiesAndRecordsNothing) {
    const std::wstring dir = NewTestDirectory();
    WriteBytes(dir + L"a.ini", "x=old\r\n");
    WriteBytes(dir + L"b.ini", "y=kept\r\n");
    TxtManager manager(0);
    manager.ProductCode = kProduct;
    FileSet& inis = AddSet(manager, L"Inis", dir, L"*.ini");
    AddRule(manager, inis, std::make_unique<ReplaceRule>(L"Inis", 0, 1, L"old", L"new"));
    FileSet& created = AddSet(manager, L"New", dir, L"new.txt");
    AddRule(manager, created, std::make_unique<ContentRule>(L"New", 32, 1, L"made\r\n", 1));

    PreviewTarget preview;
    EXPECT_EQ(morvane::Run(manager, preview), 0u);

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
    TxtManager manager(0);
    manager.ProductCode = kProduct;
    // The first set changes a.ini; the second set's rule then fails on it.
    // The sets run in the order they were added: Good changes the file, then
    // Bad fails on it and leaves Good's change.
    FileSet& good = AddSet(manager, L"Good", dir, L"a.ini");
    AddRule(manager, good, std::make_unique<ReplaceRule>(L"Good", 0, 1, L"old", L"new"));
    FileSet& bad = AddSet(manager, L"Bad", dir, L"a.ini");
    AddRule(manager, bad, std::make_unique<ReplaceRule>(L"Bad", 1, 1, L"(unclosed", L"x"));

    PreviewTarget preview;
    EXPECT_EQ(morvane::Run(manager, preview), 0u);  // no StopOnError: the pass goes on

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
    preview.Restore(failedEarly, L"", 0);
    EXPECT_EQ(preview.Changes().count(dir + L"a.ini"), 1u);
    EXPECT_EQ(ReadBytes(dir + L"a.ini"), "x=new\r\n");
}

TEST(PreviewTarget, StopOnErrorFailsThePass) {
    const std::wstring dir = NewTestDirectory();
    WriteBytes(dir + L"a.ini", "x=old\r\n");
    TxtManager manager(0);
    FileSet& bad = AddSet(manager, L"Bad", dir, L"a.ini", 1 | 16);
    AddRule(manager, bad, std::make_unique<ReplaceRule>(L"Bad", 1, 1, L"(unclosed", L"x"));
    PreviewTarget preview;
    EXPECT_EQ(morvane::Run(manager, preview), 1603u);
    ASSERT_EQ(preview.Failures().size(), 1u);
    EXPECT_TRUE(preview.Changes().empty());
    EXPECT_EQ(ReadBytes(dir + L"a.ini"), "x=old\r\n");
}

}  // namespace
}  // namespace morvane::tool
