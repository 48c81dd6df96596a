// One full update cycle with every platform call it makes failing, or raising
// std::bad_alloc, in turn (FaultMatrix.h), over a small tree of files in
// every encoding the reader detects: a surrogate pair, a file two folders
// deep, a read-only file, a file two sets change, a KeepBackup set, a file
// the update creates and one it appends to (failing the action when it
// fails). The same tree is updated once more without rollback, the update
// committing its own work. A repair of a set that keeps its backups, which
// borrows the kept backup of an earlier installation.
#include "faults/FaultMatrix.h"

#include "support/ActionDataText.h"
#include "support/TestLinks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane::faults {
namespace {

Tree SmallTree() {
    return {
        {"ansi.ini", "name=old caf\xE9\r\n"},
        {"utf8bom.ini", "\xEF\xBB\xBFname=old caf\xC3\xA9\r\n"},
        {"utf8.ini", "name=old caf\xC3\xA9\r\n"},
        {"utf16le.ini", Utf16(L"name=old\r\n", false)},
        {"utf16le-nomark.ini", Utf16(L"name=old value\r\n", false).substr(2)},
        {"utf16be.ini", Utf16(L"name=old \xD83D\xDE00\r\n", true)},
        {"sub/deeper/nested.ini", "name=old\r\n"},
        {"readonly.ini", "name=old\r\n"},
        {"notes.txt", "first line\r\n"},
        {"keep.cfg", "kept=old\r\n"},
    };
}

// *.ini in the folder and below: a plain rule, then a regular expression
// (which runs on a thread of its own); utf8.ini changed by a second set;
// notes.txt appended to, failing the action when it fails; keep.cfg with its
// backup kept; new.txt created in UTF-16 with a mark.
std::wstring SmallTreeData(const std::wstring& directory, const std::wstring& rollbackDisabled) {
    const std::vector<test::SetRow> sets = {
        {L"INI", L"*.ini", L"", directory, 0x04},
        {L"TWICE", L"utf8.ini", L"", directory, 0},
        {L"NOTES", L"notes.txt", L"", directory, 0x10},
        {L"KEEP", L"keep.cfg", L"", directory, 0x08},
        {L"NEW", L"new.txt", L"", directory, 0},
    };
    const std::vector<test::RuleRow> rules = {
        {L"INI", L"old", L"new", 0x02, 1, 0},     {L"INI", L"name=(\\w+)", L"key=$1", 0x01, 2, 0},
        {L"TWICE", L"new", L"newer", 0x02, 1, 0}, {L"NOTES", L"appended\r\n", L"", 0x40, 1, 0},
        {L"KEEP", L"old", L"new", 0x02, 1, 0},    {L"NEW", L"created\r\n", L"", 0x20, 1, 2},
    };
    return test::ActionDataText(sets, rules, kProduct, rollbackDisabled);
}

CycleTemplate SmallTreeCycle(const std::wstring& rollbackDisabled = L"") {
    return CycleTemplate{SmallTree(),
                         {"readonly.ini"},
                         [rollbackDisabled](const std::wstring& directory) {
                             return SmallTreeData(directory, rollbackDisabled);
                         },
                         L""};
}

// utf8.ini as the first of its two sets leaves it, the second failing.
class SmallTree : public FaultMatrix {
  protected:
    void AllowTheFirstSetOfTwo() { expected_.between["utf8.ini"] = {"key=new caf\xC3\xA9\r\n"}; }
};

class SmallTreeMatrix : public SmallTree {
  protected:
    void SetUp() override {
        Learn(SmallTreeCycle());
        AllowTheFirstSetOfTwo();
        ASSERT_EQ(expected_.updated.count("new.txt"), 1u) << "the clean update created no file";
        ASSERT_EQ(expected_.updated.at("utf8.ini"), "key=newer caf\xC3\xA9\r\n");
        ASSERT_EQ(expected_.committed.count("keep.cfg.back"), 1u) << "no backup was kept";
    }
};

TEST_F(SmallTreeMatrix, FaultInTheUpdate) { FaultTheUpdate(); }

TEST_F(SmallTreeMatrix, FaultInTheRollback) { FaultTheRollback(); }

TEST_F(SmallTreeMatrix, FaultInTheCommit) { FaultTheCommit(); }

class SmallTreeWithoutRollback : public SmallTree {
  protected:
    void SetUp() override {
        Learn(SmallTreeCycle(L"1"), true);
        AllowTheFirstSetOfTwo();
    }
};

TEST_F(SmallTreeWithoutRollback, FaultInTheUpdate) { FaultTheUpdateWithoutRollback(); }

// A repair of a set that keeps its backups: keep.cfg is as the installation
// first found it, and its kept backup of then holds those bytes, so the
// update borrows it; other.cfg's kept backup holds other bytes, so it gets a
// backup of its own. The rollback must leave both kept backups as they were.
CycleTemplate KeptRepairCycle() {
    return CycleTemplate{{{"keep.cfg", "kept=old\r\n"},
                          {"keep.cfg.back", "kept=old\r\n"},
                          {"other.cfg", "kept=old\r\n"},
                          {"other.cfg.back", "kept=older\r\n"}},
                         {},
                         [](const std::wstring& directory) {
                             return test::ActionDataText(
                                 {{L"KEEP", L"*.cfg", L"", directory, 0x08}},
                                 {{L"KEEP", L"old", L"new", 0x02, 1, 0}}, kProduct);
                         },
                         L""};
}

class KeptRepairMatrix : public FaultMatrix {
  protected:
    void SetUp() override {
        Learn(KeptRepairCycle());
        ASSERT_EQ(expected_.committed.count("keep_1.cfg.back"), 0u) << "a backup was made again";
        ASSERT_EQ(expected_.committed.count("other_1.cfg.back"), 1u) << "no backup was made";
    }
};

TEST_F(KeptRepairMatrix, FaultInTheUpdate) { FaultTheUpdate(); }

TEST_F(KeptRepairMatrix, FaultInTheRollback) { FaultTheRollback(); }

TEST_F(KeptRepairMatrix, FaultInTheCommit) { FaultTheCommit(); }

// A set whose folder lies below a link the update's own account made (the
// cycle's folder reached through a link beside it): the owner of that link
// is read once for the set, through a handle on the link, and the update's
// own account from its token.
CycleTemplate BelowALinkCycle() {
    return CycleTemplate{{{"conf/app.ini", "name=old\r\n"}, {"conf/more.ini", "name=old\r\n"}},
                         {},
                         [](const std::wstring& directory) {
                             const std::wstring via = directory + L"-via";
                             test::MakeLink(via, directory);
                             return test::ActionDataText(
                                 {{L"INI", L"*.ini", L"", via + L"\\conf\\", 0}},
                                 {{L"INI", L"old", L"new", 0x02, 1, 0}}, kProduct);
                         },
                         L"-via"};
}

class BelowALinkMatrix : public FaultMatrix {
  protected:
    void SetUp() override { Learn(BelowALinkCycle()); }
};

TEST_F(BelowALinkMatrix, FaultInTheUpdate) { FaultTheUpdate(); }

}  // namespace
}  // namespace morvane::faults
