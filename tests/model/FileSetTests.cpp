// Which files a file set names, over a real directory tree made by each test.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/ContentRule.h"
#include "model/FileSet.h"
#include "model/ReplaceRule.h"
#include "support/TestFiles.h"

using morvane::test::MakeDirectories;
using morvane::test::Narrow;
using morvane::test::NewTestDirectory;
using morvane::test::WriteBytes;

namespace morvane {
namespace {

// The tree under base:
//   a.txt  b.txt  readme.txt  c.log
//   sub\s.txt  sub\readme.txt
//   sub\deep\d.txt  sub\deep\readme.txt
//   dir.txt\ (a directory whose name matches *.txt) with inner.txt in it
std::wstring MakeTree() {
    const std::wstring base = NewTestDirectory();
    for (const wchar_t* file :
         {L"a.txt", L"b.txt", L"readme.txt", L"c.log", L"sub\\s.txt", L"sub\\readme.txt",
          L"sub\\deep\\d.txt", L"sub\\deep\\readme.txt", L"dir.txt\\inner.txt"}) {
        WriteBytes(base + file, "x");
    }
    return base;
}

// The entries' paths below `base`, each cut to its part after base.
std::vector<std::wstring> Relative(const FileSet& set, const std::wstring& base) {
    std::vector<std::wstring> paths;
    for (const FileEntry& entry : set.Files) {
        const bool under = entry.Path.compare(0, base.size(), base) == 0;
        paths.push_back(under ? entry.Path.substr(base.size()) : entry.Path);
    }
    return paths;
}

std::string Show(const std::vector<std::wstring>& paths) {
    std::string out;
    for (const std::wstring& p : paths) out += Narrow(p) + "; ";
    return out;
}

// The set over `directory` with these masks and options, its files resolved.
FileSet ResolvedSet(const std::wstring& directory, const std::wstring& fileName,
                    const std::wstring& excluded, std::int32_t options,
                    const std::vector<const UpdateRule*>& rules = {}) {
    FileSet set;
    set.Directory = directory;
    set.FileName = fileName;
    set.ExcludedFileName = excluded;
    set.Options = options;
    set.Rules = rules;
    set.ResolveFiles();
    return set;
}

std::unique_ptr<UpdateRule> Replace() {
    return std::make_unique<ReplaceRule>(L"S", 0, 1, L"a", L"b");
}
std::unique_ptr<UpdateRule> Content(std::int32_t options) {
    return std::make_unique<ContentRule>(L"S", options, 1, L"text", 0);
}

TEST(FileSetResolve, MasksExclusionsAndDepth) {
    const std::wstring base = MakeTree();
    const struct {
        const char* name;
        const wchar_t* fileName;
        const wchar_t* excluded;
        std::int32_t options;
        std::vector<std::wstring> expected;
    } cases[] = {
        {"top level only", L"*.txt", L"", 0, {L"a.txt", L"b.txt", L"readme.txt"}},
        {"exclusion at the top", L"*.txt", L"readme.txt", 0, {L"a.txt", L"b.txt"}},
        {"recursive",
         L"*.txt",
         L"",
         SetOption::Recursive,
         {L"a.txt", L"b.txt", L"readme.txt", L"dir.txt\\inner.txt", L"sub\\readme.txt",
          L"sub\\s.txt", L"sub\\deep\\d.txt", L"sub\\deep\\readme.txt"}},
        {"exclusion holds in every subdirectory",
         L"*.txt",
         L"readme.txt",
         SetOption::Recursive | SetOption::KeepBackup,
         {L"a.txt", L"b.txt", L"dir.txt\\inner.txt", L"sub\\s.txt", L"sub\\deep\\d.txt"}},
        {"an exclusion mask with wildcards", L"*", L"*.txt", 0, {L"c.log"}},
        {"one name", L"b.txt", L"", 0, {L"b.txt"}},
        {"a name found only below", L"d.txt", L"", SetOption::Recursive, {L"sub\\deep\\d.txt"}},
        {"no match", L"*.ini", L"", SetOption::Recursive, {}},
        {"excluding everything", L"*.txt", L"*.txt", SetOption::Recursive, {}},
    };
    for (const auto& c : cases) {
        const FileSet set = ResolvedSet(base, c.fileName, c.excluded, c.options);
        EXPECT_EQ(Relative(set, base), c.expected)
            << "case: " << c.name << " got " << Show(Relative(set, base));
        for (const FileEntry& entry : set.Files) {
            EXPECT_EQ(entry.KeepBackup, (c.options & SetOption::KeepBackup) != 0)
                << "case: " << c.name;
            EXPECT_TRUE(entry.BackupPath.empty()) << "case: " << c.name;
            EXPECT_FALSE(entry.Encoding.has_value()) << "case: " << c.name;
        }
    }
}

TEST(FileSetResolve, ExclusionComparesWholePathsExactly) {
    // The listing spells names as the directory holds them, so an exclusion
    // mask in another case excludes the same files.
    const std::wstring base = NewTestDirectory();
    WriteBytes(base + L"Keep.txt", "x");
    WriteBytes(base + L"Drop.txt", "x");
    FileSet set;
    set.Directory = base.substr(0, base.size() - 1);  // without the trailing backslash
    set.FileName = L"*.TXT";
    set.ExcludedFileName = L"drop.txt";
    set.ResolveFiles();
    EXPECT_EQ(Relative(set, base), (std::vector<std::wstring>{L"Keep.txt"}))
        << Show(Relative(set, base));
}

TEST(FileSetResolve, RecursionStopsAHundredLevelsDown) {
    const std::wstring base = NewTestDirectory();
    std::wstring level100 = base;
    for (int i = 1; i <= 100; ++i) level100 += L"d\\";
    WriteBytes(level100 + L"at100.txt", "x");
    WriteBytes(level100 + L"d\\at101.txt", "x");
    FileSet set;
    set.Directory = base;
    set.FileName = L"*.txt";
    set.Options = SetOption::Recursive;
    set.ResolveFiles();
    ASSERT_EQ(set.Files.size(), 1u) << Show(Relative(set, base));
    EXPECT_EQ(set.Files[0].Path, level100 + L"at100.txt");
}

TEST(FileSetResolve, ACreatingSetNamesItsOneFile) {
    const std::wstring base = MakeTree();
    std::vector<std::unique_ptr<UpdateRule>> owned;
    owned.push_back(Replace());
    owned.push_back(Content(RuleOption::CreateIfMissing));
    owned.push_back(Content(RuleOption::AppendText));
    // Exclusions and recursion play no part for a creating set.
    const struct {
        const char* name;
        const wchar_t* fileName;
        const wchar_t* excluded;
        std::int32_t options;
        std::vector<const UpdateRule*> rules;
        std::vector<std::wstring> expected;
    } cases[] = {
        {"missing file",
         L"new.txt",
         L"*.txt",
         SetOption::Recursive,
         {owned[0].get(), owned[1].get()},
         {L"new.txt"}},
        {"existing file", L"a.txt", L"a.txt", 0, {owned[1].get()}, {L"a.txt"}},
        {"wildcards are taken as a name",
         L"*.txt",
         L"",
         SetOption::Recursive,
         {owned[1].get()},
         {L"*.txt"}},
        {"only the first content rule counts",
         L"*.txt",
         L"",
         0,
         {owned[2].get(), owned[1].get()},
         {L"a.txt", L"b.txt", L"readme.txt"}},
    };
    for (const auto& c : cases) {
        const FileSet set = ResolvedSet(base, c.fileName, c.excluded, c.options, c.rules);
        EXPECT_EQ(Relative(set, base), c.expected)
            << "case: " << c.name << " got " << Show(Relative(set, base));
    }
}

TEST(FileSetResolve, NothingToListGivesNoEntries) {
    const std::wstring base = MakeTree();
    const struct {
        const char* name;
        std::wstring directory;
        const wchar_t* fileName;
    } cases[] = {
        {"empty directory text", L"", L"*.txt"},
        {"missing directory", base + L"nowhere\\", L"*.txt"},
        {"a mask naming a directory", base, L"dir.txt"},
        {"empty mask", base, L""},
    };
    for (const auto& c : cases) {
        FileSet set;
        set.Directory = c.directory;
        set.FileName = c.fileName;
        set.ResolveFiles();
        EXPECT_TRUE(set.Files.empty())
            << "case: " << c.name << " got " << Show(Relative(set, base));
    }
}

TEST(FileSet, CreatesMissingFileLooksAtTheFirstContentRuleOnly) {
    const auto replace = Replace();
    const auto creating = Content(RuleOption::CreateIfMissing | RuleOption::AppendText);
    const auto appending = Content(RuleOption::AppendText);
    const struct {
        const char* name;
        std::vector<const UpdateRule*> rules;
        bool creates;
    } cases[] = {
        {"no rules", {}, false},
        {"replace rules only", {replace.get()}, false},
        {"creating rule after a replace rule", {replace.get(), creating.get()}, true},
        {"appending rule first", {appending.get(), creating.get()}, false},
    };
    for (const auto& c : cases) {
        FileSet set;
        set.Rules = c.rules;
        EXPECT_EQ(set.CreatesMissingFile(), c.creates) << "case: " << c.name;
    }
}

TEST(FileSet, FullPathJoinsDirectoryAndName) {
    const struct {
        const char* name;
        const wchar_t* directory;
        const wchar_t* fileName;
        const wchar_t* expected;
    } cases[] = {
        {"no trailing backslash", L"C:\\d", L"f.txt", L"C:\\d\\f.txt"},
        {"trailing backslash", L"C:\\d\\", L"f.txt", L"C:\\d\\f.txt"},
        {"empty directory", L"", L"f.txt", L"f.txt"},
        {"empty name", L"C:\\d", L"", L"C:\\d\\"},
    };
    for (const auto& c : cases) {
        FileSet set;
        set.Directory = c.directory;
        set.FileName = c.fileName;
        EXPECT_EQ(set.FullPath(), c.expected) << "case: " << c.name;
    }
}

TEST(FileSet, SortedRulesOrdersByOrderAndKeepsTheSet) {
    std::vector<std::unique_ptr<UpdateRule>> owned;
    for (const std::int32_t order : {2, 1, 3, -5, INT32_MAX, INT32_MIN}) {
        owned.push_back(std::make_unique<ReplaceRule>(L"S", 0, order, L"a", L"b"));
    }
    FileSet set;
    for (const auto& rule : owned) set.Rules.push_back(rule.get());
    const std::vector<const UpdateRule*> sorted = set.SortedRules();
    std::vector<std::int32_t> orders;
    for (const UpdateRule* rule : sorted) orders.push_back(rule->Order);
    EXPECT_EQ(orders, (std::vector<std::int32_t>{INT32_MIN, -5, 1, 2, 3, INT32_MAX}));
    EXPECT_EQ(set.Rules[0]->Order, 2);  // the set's own list keeps load order
}

}  // namespace
}  // namespace morvane
